/*
 * Tests the slot file, a run of fixed-size slot records in the data folder in which slot 0 stays
 * zero and entries start at slot 1. Each slot holds a counted title of up to 80 bytes, a counted
 * length text of up to 10 bytes and four 256-byte body parts, each a length byte followed by up to
 * 255 bytes. The tests write through Store, WriteSlots or RewriteSlotFile and read back through
 * ReadSlot, DecodeSlot or the raw file bytes. FaultyFileSystem counts or fails opens, reads,
 * writes and closes, so that IoError codes, write counts and the undo done by RestoreSlots can be
 * checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

#include "StorageFixture.h"
#include "platform/IoError.h"
#include "platform/TextFile.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"
#include "support/FaultyFileSystem.h"
#include "support/IoErrorCode.h"

namespace {

using SlotFileTest = StorageTest;
using Call = FaultyFileSystem::Call;

// Repeats a to z up to the given length, so 28 gives "abc...zab"; the changing bytes let a
// misplaced body part show in a comparison.
std::string Alphabet(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// The image starts as '?' bytes, so any byte that EncodeSlot leaves unwritten shows up when
// compared with the file.
std::string Encoded(const EntrySlot& slot) {
  std::string image(SlotSize, '?');
  EncodeSlot(slot, image.data());
  return image;
}

}  // namespace

TEST_F(SlotFileTest, SlotBytesAreLaidOutFieldByField) {
  Store(folder_, 1, {MakeSlot("Greeting", "Hello")});
  // Every byte a field does not use is zero: the count 8 and the title at 0, the count 1 and the
  // length text "5" (the body's length) at 81, and the first body part at 92.
  std::string expected(SlotSize, '\0');
  expected.replace(0, 9, "\x08Greeting");
  expected.replace(81, 2,
                   "\x01"
                   "5");
  expected.replace(92, 6, "\x05Hello");
  // Writing slot 1 into a new file makes it two slots long, with slot 0 all zero.
  EXPECT_EQ(FileBytes(File(SlotFileName)).size(), 2 * SlotSize);
  EXPECT_EQ(SlotBytes(folder_, 0), std::string(SlotSize, '\0'));
  EXPECT_EQ(SlotBytes(folder_, 1), expected);
}

TEST_F(SlotFileTest, LongBodyFillsTheFourPartsAndRecordsItsFullLength) {
  std::string body = Alphabet(1500);
  Store(folder_, 3, {MakeSlot(std::string(100, 'T'), body)});
  std::string slot = SlotBytes(folder_, 3);
  // A 100-byte title keeps only its first 80 bytes, while the length text records all 1500 body
  // bytes even though the four parts hold only 1020.
  EXPECT_EQ(slot[0], 80);
  EXPECT_EQ(slot.substr(1, 80), std::string(80, 'T'));
  EXPECT_EQ(slot.substr(81, 5),
            "\x04"
            "1500");
  // Part k starts at 92 + k * 256 with its length byte, here 255, and holds the next 255 body
  // bytes, so part 2 holds body bytes 510 to 764.
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(static_cast<unsigned char>(slot[92 + k * 256]), 255) << k;
    EXPECT_EQ(slot.substr(93 + k * 256, 255), body.substr(k * 255, 255)) << k;
  }
  // The read gives the cut title and body but the length text exactly as stored.
  EXPECT_EQ(ReadSlot(folder_, 3), (EntrySlot{std::string(80, 'T'), "1500", body.substr(0, 1020)}));
}

TEST_F(SlotFileTest, BodiesReadBackAtPartBoundaries) {
  // Longest first, so that a part left over from an earlier write would show.
  for (std::size_t length : {1020u, 0u, 1u, 254u, 255u, 256u, 510u, 511u, 765u, 766u, 1019u}) {
    std::string body(length, 'b');
    // The last byte differs, so a body that is one byte short or one byte long fails the
    // comparison.
    if (length) body.back() = 'z';
    Store(folder_, 1, {MakeSlot("t", body)});
    std::string slot = SlotBytes(folder_, 1);
    for (std::size_t k = 0; k < 4; ++k) {
      // Part k holds min(255, length - 255k) bytes, or none: for 256 that is 255, 1, 0, 0, and for
      // 766 it is 255, 255, 255, 1.
      std::size_t part = std::min<std::size_t>(255, length > k * 255 ? length - k * 255 : 0);
      EXPECT_EQ(static_cast<unsigned char>(slot[92 + k * 256]), part) << length << " part " << k;
    }
    EntrySlot read = ReadSlot(folder_, 1);
    EXPECT_EQ(read, MakeSlot("t", body)) << length;
    EXPECT_EQ(StoredBody(read), body) << length;
  }
}

TEST(SlotImage, LaterPartsCountOnlyAsFarAsTheLengthTextReaches) {
  // Builds a slot by hand with all four parts full, each of a different digit, so the body shows
  // how many parts were read.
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
  // The part count comes from the length text alone: 300 bytes need two parts and 766 need four,
  // while text that gives zero, nothing or a negative number still reads the first part.
  for (const auto& c : cases) {
    std::string text = c.length_text;
    // Sets the count byte and pads the 10-byte field with zeros, so that no byte of the previous
    // case stays behind.
    image[81] = static_cast<char>(text.size());
    image.replace(82, 10, text + std::string(10 - text.size(), '\0'));
    EXPECT_EQ(DecodeSlot(image.data()), (EntrySlot{"t", text, parts.substr(0, c.parts_read * 255)}))
        << '"' << text << '"';
  }
}

TEST_F(SlotFileTest, ReadKeepsTitleBlanksAndTrimsOnlyTheBodyEnd) {
  // The title keeps its outer blanks, and the body ends in CRLF, a tab, a space and a control
  // byte.
  Store(folder_, 1, {MakeSlot("  spaced  ", "  lead\r\nline \u00e9\r\n\t \x01 ")});
  EXPECT_NE(SlotBytes(folder_, 1).find("line \xe9\r\n"), std::string::npos);  // Windows-1252
  // ReadSlot returns the body as written; StoredBody drops the trailing line break, blanks and
  // control byte but keeps the leading ones.
  EntrySlot slot = ReadSlot(folder_, 1);
  EXPECT_EQ(slot.title, "  spaced  ");
  EXPECT_EQ(slot.body, "  lead\r\nline \u00e9\r\n\t \x01 ");
  EXPECT_EQ(StoredBody(slot), "  lead\r\nline \u00e9");
}

TEST_F(SlotFileTest, ReadingPastTheEndIsReadBeyondEndOfFile) {
  // Slot 1 of an empty file lies past its end, which is code 100.
  EXPECT_EQ(IoErrorCodeOf([&] { ReadSlot(folder_, 1); }), 100);
  EXPECT_TRUE(Exists(File(SlotFileName)));  // opening creates the file
  EXPECT_EQ(FileBytes(File(SlotFileName)).size(), 0u);
  Store(folder_, 1, SlotsOf({{"a", "b"}}));
  EXPECT_EQ(IoErrorCodeOf([&] { ReadSlot(folder_, 2); }), 100);
  // Cutting one byte off the last slot makes the read of slot 1 partial, which gets the same code
  // and a detail naming the file and its folder.
  PutFile(File(SlotFileName), FileBytes(File(SlotFileName)).substr(0, 2 * SlotSize - 1));
  try {
    ReadSlot(folder_, 1);
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.Code(), 100);
    EXPECT_EQ(e.Detail(), "scards.dat in " + dir_.Path() +
                              ": the file ends before the whole record could be read");
  }
  // Slot 0 is still whole, and being zero bytes it decodes to an empty EntrySlot.
  EXPECT_EQ(ReadSlot(folder_, 0), EntrySlot{});
}

TEST_F(SlotFileTest, DamagedLengthsDoNotReadPastTheirFields) {
  std::string slot(SlotSize, 'x');
  // Count bytes of 200 exceed both the 80-byte title and the 10-byte length text, and the read
  // limits each one to its field's width.
  slot[0] = static_cast<char>(200);
  slot[81] = static_cast<char>(200);
  PutFile(File(SlotFileName), std::string(SlotSize, '\0') + slot);
  // The length text "xxxxxxxxxx" reads as 0: the first part only, 'x' (120) bytes long.
  EXPECT_EQ(ReadSlot(folder_, 1),
            (EntrySlot{std::string(80, 'x'), std::string(10, 'x'), std::string(120, 'x')}));
}

TEST_F(SlotFileTest, WriteSlotsWritesExactlyTheSlotsGivenAtTheirOffsets) {
  std::vector<EntrySlot> slots = SlotsOf({{"two", "2"}, {"three", Alphabet(600)}});
  {
    // This counter injects no faults; writing two neighbouring slots takes one open and one write.
    FaultyFileSystem counter;
    Store(DataFolder(dir_.Path(), counter), 2, slots);
    EXPECT_EQ(counter.Count(Call::Open), 1);
    EXPECT_EQ(counter.Count(Call::Write), 1);
  }
  // A file that did not exist: the slots before the first read as zero bytes.
  EXPECT_EQ(FileBytes(File(SlotFileName)),
            std::string(2 * SlotSize, '\0') + Encoded(slots[0]) + Encoded(slots[1]));

  // Six slots, each filled with one letter, show which bytes the write touched: slots 2 and 3
  // change, while slots 0, 1, 4 and 5 keep their letters.
  std::string old;
  for (char fill : {'a', 'b', 'c', 'd', 'e', 'f'}) old += std::string(SlotSize, fill);
  PutFile(File(SlotFileName), old);
  Store(folder_, 2, slots);
  EXPECT_EQ(FileBytes(File(SlotFileName)), old.substr(0, 2 * SlotSize) + Encoded(slots[0]) +
                                               Encoded(slots[1]) + old.substr(4 * SlotSize));

  Store(folder_, 7, {slots[0]});  // past the end: the gap reads as zero bytes
  std::string after = FileBytes(File(SlotFileName));
  // Slot 7 at the end makes the file eight slots long, and slot 6 in the gap is zero.
  EXPECT_EQ(after.size(), 8 * SlotSize);
  EXPECT_EQ(after.substr(0, 2 * SlotSize), old.substr(0, 2 * SlotSize));
  EXPECT_EQ(after.substr(4 * SlotSize, 2 * SlotSize), old.substr(4 * SlotSize));
  EXPECT_EQ(SlotBytes(folder_, 6), std::string(SlotSize, '\0'));
  EXPECT_EQ(ReadSlot(folder_, 7), slots[0]);
}

// Enough slots for several pieces of the write: 64 slots go in one write.
std::vector<EntrySlot> ManySlots(std::size_t count, const std::string& tag) {
  // Body lengths run i * 7 mod 1100, so they cover the empty body, every part count and bodies
  // over 1020 bytes that get cut.
  std::vector<EntrySlot> slots;
  for (std::size_t i = 0; i < count; ++i)
    slots.push_back(MakeSlot(tag + std::to_string(i), Alphabet(i * 7 % 1100)));
  return slots;
}

// The pointers refer into slots, which has to outlive every use of them.
std::vector<const EntrySlot*> Pointers(const std::vector<EntrySlot>& slots) {
  std::vector<const EntrySlot*> pointers;
  pointers.reserve(slots.size());
  for (const EntrySlot& slot : slots) pointers.push_back(&slot);
  return pointers;
}

// A write of many slots over a shorter file, its nth read or write failing (or the write cut
// short) for each n in turn, with none, some or all of the slots known to the caller: what was
// written is put back byte for byte, the file at its old length; what succeeded is all of it.
TEST_F(SlotFileTest, AWriteOfManySlotsIsPutBackFromAnyPiece) {
  const std::vector<EntrySlot> old = ManySlots(150, "old ");
  const std::vector<EntrySlot> fresh = ManySlots(200, "new ");
  std::string before;
  for (const EntrySlot& slot : old) before += Encoded(slot);
  // A third of a slot of 'q' follows the 150 old slots, so the old length is not a whole number of
  // slots and the restore has to bring back that exact length.
  before = std::string(SlotSize, 'z') + before + std::string(SlotSize / 3, 'q');
  std::string after = before.substr(0, SlotSize);
  for (const EntrySlot& slot : fresh) after += Encoded(slot);
  enum Fault { FailedWrite, ShortWrite, FailedRead };

  // known is how many of the replaced slots the caller gives images for: none, some or all 150 old
  // ones.
  for (std::size_t known : {std::size_t{0}, std::size_t{100}, std::size_t{150}}) {
    std::vector<const EntrySlot*> known_old = Pointers(old);
    known_old.resize(known);
    for (Fault fault : {FailedWrite, ShortWrite, FailedRead}) {
      // With 200 slots written in four pieces, nth 5 lies past the last write, so a write fault at
      // 5 is never met.
      for (int nth = 1; nth <= 5; ++nth) {
        PutFile(File(SlotFileName), before);
        FaultyFileSystem faults;
        if (fault == FailedWrite) faults.Fail(Call::Write, nth, EIO);
        if (fault == ShortWrite) faults.ShortenWrite(nth);
        if (fault == FailedRead) faults.Fail(Call::Read, nth, EIO);
        DataFolder folder(dir_.Path(), faults);
        ReplacedSlots replaced;
        std::string at = "known " + std::to_string(known) + ", fault " + std::to_string(fault) +
                         " at call " + std::to_string(nth);
        try {
          WriteSlots(folder, 1, Pointers(fresh), &replaced, known);
          EXPECT_EQ(FileBytes(File(SlotFileName)), after) << at;
          // 200 slots go in four writes: a fault at any of them would have been met.
          EXPECT_EQ(faults.Count(Call::Write), 4) << at;
          EXPECT_TRUE(fault == FailedRead || nth == 5) << at;
        } catch (const IoError& e) {
          // A short write is reported as code 101, and a failed read or write as the negated
          // errno.
          EXPECT_EQ(e.Code(), fault == ShortWrite ? 101 : -EIO) << at;
        }
        // Whether or not the write failed, the known images and the bytes kept aside must together
        // give back the old file byte for byte.
        RestoreSlots(folder_, 1, known_old, replaced);
        EXPECT_EQ(FileBytes(File(SlotFileName)), before) << at;
      }
    }
  }
}

// When the caller knows none of the slots, the file's own bytes decide: what it already
// holds is not written again, and only what is written is kept aside.
TEST_F(SlotFileTest, SlotsTheFileAlreadyHoldsAreNotWrittenAgain) {
  std::vector<EntrySlot> slots = ManySlots(200, "entry ");
  Store(folder_, 1, slots);
  const std::string before = FileBytes(File(SlotFileName));
  const struct {
    const char* name;
    std::size_t changed;  // index of the first slot that differs, 200 for none
    int writes;
  } cases[] = {
      {"all held", 200, 0},
      {"the last differs", 199, 1},
      {"one in the third piece differs", 129, 2},  // slots 130 to 200: 64 and 7
      {"the first differs", 0, 4},
  };
  for (const auto& c : cases) {
    PutFile(File(SlotFileName), before);
    std::vector<EntrySlot> changed = slots;
    // Index c.changed is slot c.changed + 1 in the file, because slot 0 comes first.
    if (c.changed < changed.size()) changed[c.changed] = MakeSlot("changed", "body");
    FaultyFileSystem counter;
    ReplacedSlots replaced;
    WriteSlots(DataFolder(dir_.Path(), counter), 1, Pointers(changed), &replaced);
    EXPECT_EQ(counter.Count(Call::Write), c.writes) << c.name;
    std::string expected = before;
    if (c.changed < changed.size())
      expected.replace((c.changed + 1) * SlotSize, SlotSize, Encoded(changed[c.changed]));
    EXPECT_EQ(FileBytes(File(SlotFileName)), expected) << c.name;
    // The bytes kept aside run from the first slot that differs to the end of the write, so for
    // index 199 that is one slot.
    EXPECT_EQ(replaced.bytes.size(), (200 - c.changed) * SlotSize) << c.name;
    // No images are passed, so the restore relies on replaced alone.
    RestoreSlots(folder_, 1, {}, replaced);
    EXPECT_EQ(FileBytes(File(SlotFileName)), before) << c.name;
  }
}

TEST_F(SlotFileTest, FailuresCarryTheFailedOperationsCode) {
  Store(folder_, 1, SlotsOf({{"a", "b"}}));
  using Action = std::function<void(const DataFolder&)>;
  // Each case holds a reference to one of these named lambdas, which live for the whole test.
  const Action write = [](const DataFolder& f) { Store(f, 1, SlotsOf({{"x", "y"}})); };
  const Action read = [](const DataFolder& f) { ReadSlot(f, 1); };
  const struct {
    const char* name;
    const Action& action;
    Call call;
    int error;
    int code;
    const char* operation;
  } cases[] = {
      {"write, open refused", write, Call::Open, EACCES, 5, "open"},
      {"write, folder gone", write, Call::Open, ENOENT, 2, "open"},
      {"write, disk full", write, Call::Write, ENOSPC, 101, "write"},
      {"write, device error", write, Call::Write, EIO, -EIO, "write"},
      {"write, close", write, Call::Close, EIO, -EIO, "close"},
      {"read, too many files", read, Call::Open, EMFILE, 4, "open"},
      {"read, device error", read, Call::Read, EIO, -EIO, "read"},
  };
  // Each case fails the first call of its kind; the error keeps the errno, the operation and the
  // path, and maps errno to a code: EACCES 5, ENOENT 2, EMFILE 4, ENOSPC 101, and others negated.
  for (const auto& c : cases) {
    FaultyFileSystem faults;
    faults.Fail(c.call, 1, c.error);
    try {
      c.action(DataFolder(dir_.Path(), faults));
      ADD_FAILURE() << "no error for " << c.name;
    } catch (const IoError& e) {
      EXPECT_EQ(e.Code(), c.code) << c.name;
      EXPECT_EQ(e.Operation(), c.operation) << c.name;
      EXPECT_EQ(e.Path(), File(SlotFileName)) << c.name;
      EXPECT_EQ(e.Errno(), c.error) << c.name;
    }
  }
  // A write cut short with no errno also gets code 101, as a full disk does.
  FaultyFileSystem faults;
  faults.ShortenWrite(1);
  EXPECT_EQ(IoErrorCodeOf([&] { write(DataFolder(dir_.Path(), faults)); }), 101);
}

// The working copy is never reached through a link, which a synced folder can carry in: a
// write refuses one (code 5) and makes nothing where a dangling one points; the rewrite of the
// whole file takes the link away and makes the file in its place.
TEST_F(SlotFileTest, NoLinkIsWrittenThrough) {
  ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0644), 0);
  ::mkdir(File("sub").c_str(), 0755);
  PutFile(File("home-file.txt"), "keep");
  const std::string sub = dir_.File("sub");
  DataFolder inner(sub);
  // Each target is refused with code 5: a fifo, a device, a regular file, and a dangling path in
  // dir_ reached from sub through "../".
  for (const char* target : {"../fifo", "/dev/null", "../home-file.txt", "../made-by-a-link"}) {
    ::unlink((sub + "/" + SlotFileName).c_str());
    ASSERT_EQ(::symlink(target, (sub + "/" + SlotFileName).c_str()), 0);
    EXPECT_EQ(IoErrorCodeOf([&] { Store(inner, 1, {MakeSlot("t", "b")}); }), 5) << target;
  }
  // The refused writes left the linked file as it was and made nothing at the dangling target.
  EXPECT_EQ(FileBytes(File("home-file.txt")), "keep");
  EXPECT_FALSE(Exists(File("made-by-a-link")));

  ::unlink((sub + "/" + SlotFileName).c_str());
  ASSERT_EQ(::symlink("../home-file.txt", (sub + "/" + SlotFileName).c_str()), 0);
  const EntrySlot slot = MakeSlot("t", "b");
  // The rewrite replaces the link itself: lstat finds a regular file of two slots, and the file
  // the link pointed to still reads "keep".
  RewriteSlotFile(inner, {&slot});
  struct stat info;
  ASSERT_EQ(::lstat((sub + "/" + SlotFileName).c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_size, static_cast<off_t>(2 * SlotSize));
  EXPECT_EQ(FileBytes(File("home-file.txt")), "keep");
}

// What a write replaced goes back byte for byte: the slots the caller knows from their
// images, the rest as it was, the file at its old length, a new file removed.
TEST_F(SlotFileTest, RestoreUndoesAWrite) {
  std::vector<EntrySlot> old = SlotsOf({{"one", "1"}, {"two", "2"}});
  Store(folder_, 1, old);
  // A tail of half a slot after two slots makes the old length not a multiple of SlotSize.
  std::string tail(SlotSize / 2, '\x7e');
  PutFile(File(SlotFileName), FileBytes(File(SlotFileName)) + tail);
  std::string before = FileBytes(File(SlotFileName));
  std::vector<EntrySlot> fresh = SlotsOf({{"new two", "x"}, {"three", "3"}, {"four", "4"}});
  ReplacedSlots replaced;
  // Slots 2 to 4 cover old slot 2 and the tail and add slot 4, so the file grows to five slots;
  // known 1 means the caller gives only slot 2's image, passed later as old[1].
  WriteSlots(folder_, 2, {&fresh[0], &fresh[1], &fresh[2]}, &replaced, 1);
  EXPECT_EQ(FileBytes(File(SlotFileName)).size(), 5 * SlotSize);
  RestoreSlots(folder_, 2, {&old[1]}, replaced);
  EXPECT_EQ(FileBytes(File(SlotFileName)), before);

  ::unlink(File(SlotFileName).c_str());
  ReplacedSlots created;
  WriteSlots(folder_, 1, {&fresh[0]}, &created, 0);
  // The file did not exist before the write, so the restore removes it.
  RestoreSlots(folder_, 1, {}, created);
  EXPECT_FALSE(Exists(File(SlotFileName)));
}

TEST_F(SlotFileTest, ANewSlotFileTakesTheEntryTextFilesMode) {
  // These asserts pin the order of ModeModelNames: the entry text file first, then the slot file.
  static_assert(std::string_view(ModeModelNames[0]) == std::string_view(EntryTextFileName));
  static_assert(std::string_view(ModeModelNames[1]) == std::string_view(SlotFileName));
  ::close(::open(File(EntryTextFileName).c_str(), O_WRONLY | O_CREAT, 0600));
  ::chmod(File(EntryTextFileName).c_str(), 0600);
  // Umask 022 does not clear the group or other read bits, so a 0600 slot file shows that its mode
  // came from the entry text file.
  mode_t umask_before = ::umask(022);
  Store(folder_, 1, {MakeSlot("Private", "text")});
  ::umask(umask_before);
  struct stat info;
  ASSERT_EQ(::stat(File(SlotFileName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}
