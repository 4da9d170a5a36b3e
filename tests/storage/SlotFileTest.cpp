#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "StorageFixture.h"
#include "platform/IoError.h"
#include "storage/SlotFile.h"
#include "support/FaultyFileSystem.h"
#include "support/IoErrorCode.h"

namespace {

using SlotFileTest = StorageTest;
using Call = FaultyFileSystem::Call;

std::string Alphabet(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

std::string Encoded(const EntrySlot& slot) {
  std::string image(SlotSize, '?');
  EncodeSlot(slot, image.data());
  return image;
}

}  // namespace

TEST_F(SlotFileTest, SlotBytesAreLaidOutFieldByField) {
  Store(1, {MakeSlot("Greeting", "Hello")});
  std::string expected(SlotSize, '\0');
  expected.replace(0, 9, "\x08Greeting");
  expected.replace(81, 2,
                   "\x01"
                   "5");
  expected.replace(92, 6, "\x05Hello");
  EXPECT_EQ(FileBytes(SlotFileName).size(), 2 * SlotSize);
  EXPECT_EQ(SlotBytes(0), std::string(SlotSize, '\0'));
  EXPECT_EQ(SlotBytes(1), expected);
}

TEST_F(SlotFileTest, LongBodyFillsTheFourPartsAndRecordsItsFullLength) {
  std::string body = Alphabet(1500);
  Store(3, {MakeSlot(std::string(100, 'T'), body)});
  std::string slot = SlotBytes(3);
  EXPECT_EQ(slot[0], 80);
  EXPECT_EQ(slot.substr(1, 80), std::string(80, 'T'));
  EXPECT_EQ(slot.substr(81, 5),
            "\x04"
            "1500");
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(static_cast<unsigned char>(slot[92 + k * 256]), 255) << k;
    EXPECT_EQ(slot.substr(93 + k * 256, 255), body.substr(k * 255, 255)) << k;
  }
  EXPECT_EQ(ReadSlot(3), (EntrySlot{std::string(80, 'T'), "1500", body.substr(0, 1020)}));
}

TEST_F(SlotFileTest, BodiesReadBackAtPartBoundaries) {
  // Longest first, so that a part left over from an earlier write would show.
  for (std::size_t length : {1020u, 0u, 1u, 254u, 255u, 256u, 510u, 511u, 765u, 766u, 1019u}) {
    std::string body(length, 'b');
    if (length) body.back() = 'z';
    Store(1, {MakeSlot("t", body)});
    std::string slot = SlotBytes(1);
    for (std::size_t k = 0; k < 4; ++k) {
      std::size_t part = std::min<std::size_t>(255, length > k * 255 ? length - k * 255 : 0);
      EXPECT_EQ(static_cast<unsigned char>(slot[92 + k * 256]), part) << length << " part " << k;
    }
    EntrySlot read = ReadSlot(1);
    EXPECT_EQ(read, MakeSlot("t", body)) << length;
    EXPECT_EQ(StoredBody(read), body) << length;
  }
}

TEST(SlotImage, LaterPartsCountOnlyAsFarAsTheLengthTextReaches) {
  std::string image(SlotSize, '\0');
  image.replace(0, 2, "\x01t");
  std::string parts;
  for (int k = 0; k < 4; ++k) {
    image[92 + k * 256] = static_cast<char>(255);
    image.replace(93 + k * 256, 255, std::string(255, static_cast<char>('1' + k)));
    parts += std::string(255, static_cast<char>('1' + k));
  }
  const struct {
    const char* length_text;
    std::size_t parts_read;
  } cases[] = {
      {"255", 1},  {"256", 2},   {"510", 2},   {"511", 3},  {"765", 3},  {"766", 4}, {"1500", 4},
      {" 300", 2}, {"\t300", 2}, {"300  ", 2}, {"$200", 3}, {"-600", 1}, {"", 1},    {"abc", 1},
  };
  for (const auto& c : cases) {
    std::string text = c.length_text;
    image[81] = static_cast<char>(text.size());
    image.replace(82, 10, text + std::string(10 - text.size(), '\0'));
    EXPECT_EQ(DecodeSlot(image.data()), (EntrySlot{"t", text, parts.substr(0, c.parts_read * 255)}))
        << '"' << text << '"';
  }
}

TEST_F(SlotFileTest, ReadKeepsTitleBlanksAndTrimsOnlyTheBodyEnd) {
  Store(1, {MakeSlot("  spaced  ", "  lead\r\nline \xe9\r\n\t \x01 ")});
  EntrySlot slot = ReadSlot(1);
  EXPECT_EQ(slot.title, "  spaced  ");
  EXPECT_EQ(slot.body, "  lead\r\nline \xe9\r\n\t \x01 ");
  EXPECT_EQ(StoredBody(slot), "  lead\r\nline \xe9");
}

TEST_F(SlotFileTest, ReadingPastTheEndIsReadBeyondEndOfFile) {
  EXPECT_EQ(IoErrorCodeOf([] { ReadSlot(1); }), 100);
  EXPECT_TRUE(Exists(SlotFileName));  // opening creates the file
  EXPECT_EQ(FileBytes(SlotFileName).size(), 0u);
  Store(1, SlotsOf({{"a", "b"}}));
  EXPECT_EQ(IoErrorCodeOf([] { ReadSlot(2); }), 100);
  PutFile(SlotFileName, FileBytes(SlotFileName).substr(0, 2 * SlotSize - 1));
  EXPECT_EQ(IoErrorCodeOf([] { ReadSlot(1); }), 100);
  EXPECT_EQ(ReadSlot(0), EntrySlot{});
}

TEST_F(SlotFileTest, DamagedLengthsDoNotReadPastTheirFields) {
  std::string slot(SlotSize, 'x');
  slot[0] = static_cast<char>(200);
  slot[81] = static_cast<char>(200);
  PutFile(SlotFileName, std::string(SlotSize, '\0') + slot);
  // The length text "xxxxxxxxxx" reads as 0: the first part only, 'x' (120) bytes long.
  EXPECT_EQ(ReadSlot(1),
            (EntrySlot{std::string(80, 'x'), std::string(10, 'x'), std::string(120, 'x')}));
}

TEST_F(SlotFileTest, WriteSlotsWritesExactlyTheSlotsGivenAtTheirOffsets) {
  std::vector<EntrySlot> slots = SlotsOf({{"two", "2"}, {"three", Alphabet(600)}});
  {
    FaultyFileSystem faults;
    Store(2, slots);
    EXPECT_EQ(faults.Count(Call::Open), 1);
    EXPECT_EQ(faults.Count(Call::Write), 1);
  }
  // A file that did not exist: the slots before the first read as zero bytes.
  EXPECT_EQ(FileBytes(SlotFileName),
            std::string(2 * SlotSize, '\0') + Encoded(slots[0]) + Encoded(slots[1]));

  std::string old;
  for (char fill : {'a', 'b', 'c', 'd', 'e', 'f'}) old += std::string(SlotSize, fill);
  PutFile(SlotFileName, old);
  Store(2, slots);
  EXPECT_EQ(FileBytes(SlotFileName), old.substr(0, 2 * SlotSize) + Encoded(slots[0]) +
                                         Encoded(slots[1]) + old.substr(4 * SlotSize));

  Store(7, {slots[0]});  // past the end: the gap reads as zero bytes
  std::string after = FileBytes(SlotFileName);
  EXPECT_EQ(after.size(), 8 * SlotSize);
  EXPECT_EQ(after.substr(0, 2 * SlotSize), old.substr(0, 2 * SlotSize));
  EXPECT_EQ(after.substr(4 * SlotSize, 2 * SlotSize), old.substr(4 * SlotSize));
  EXPECT_EQ(SlotBytes(6), std::string(SlotSize, '\0'));
  EXPECT_EQ(ReadSlot(7), slots[0]);
}

TEST_F(SlotFileTest, FailuresCarryTheFailedOperationsCode) {
  Store(1, SlotsOf({{"a", "b"}}));
  const std::function<void()> write = [] { Store(1, SlotsOf({{"x", "y"}})); };
  const std::function<void()> read = [] { ReadSlot(1); };
  const struct {
    const char* name;
    const std::function<void()>& action;
    Call call;
    int error;
    int code;
  } cases[] = {
      {"write, open refused", write, Call::Open, EACCES, 5},
      {"write, folder gone", write, Call::Open, ENOENT, 2},
      {"write, disk full", write, Call::Write, ENOSPC, 101},
      {"write, device error", write, Call::Write, EIO, EIO},
      {"read, too many files", read, Call::Open, EMFILE, 4},
      {"read, device error", read, Call::Read, EIO, EIO},
  };
  for (const auto& c : cases) {
    FaultyFileSystem faults;
    faults.Fail(c.call, 1, c.error);
    EXPECT_EQ(IoErrorCodeOf(c.action), c.code) << c.name;
  }
  FaultyFileSystem faults;
  faults.ShortenWrite(1);
  EXPECT_EQ(IoErrorCodeOf(write), 101);
}

TEST_F(SlotFileTest, OnlyARegularFileIsWritten) {
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  for (const char* target : {"fifo", "/dev/null"}) {
    ::unlink(SlotFileName);
    ASSERT_EQ(::symlink(target, SlotFileName), 0);
    EXPECT_EQ(IoErrorCodeOf([] { Store(1, {MakeSlot("t", "b")}); }), 5) << target;
  }
  ::unlink(SlotFileName);
  PutFile("real.dat", "");
  ASSERT_EQ(::symlink("real.dat", SlotFileName), 0);  // a link to a regular file is followed
  Store(1, {MakeSlot("t", "b")});
  EXPECT_EQ(FileBytes("real.dat").size(), 2 * SlotSize);
}

// What a write replaced goes back byte for byte: the slots the caller knows from their
// images, the rest as it was, the file at its old length, a new file removed.
TEST_F(SlotFileTest, RestoreUndoesAWrite) {
  std::vector<EntrySlot> old = SlotsOf({{"one", "1"}, {"two", "2"}});
  Store(1, old);
  std::string tail(SlotSize / 2, '\x7e');
  PutFile(SlotFileName, FileBytes(SlotFileName) + tail);
  std::string before = FileBytes(SlotFileName);
  std::vector<EntrySlot> fresh = SlotsOf({{"new two", "x"}, {"three", "3"}, {"four", "4"}});
  ReplacedSlots replaced;
  WriteSlots(2, {&fresh[0], &fresh[1], &fresh[2]}, &replaced, 1);
  EXPECT_EQ(FileBytes(SlotFileName).size(), 5 * SlotSize);
  RestoreSlots(2, {&old[1]}, replaced);
  EXPECT_EQ(FileBytes(SlotFileName), before);

  ::unlink(SlotFileName);
  ReplacedSlots created;
  WriteSlots(1, {&fresh[0]}, &created, 0);
  RestoreSlots(1, {}, created);
  EXPECT_FALSE(Exists(SlotFileName));
}
