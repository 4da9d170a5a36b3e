#include <gtest/gtest.h>

#include "StorageFixture.h"
#include "platform/IoError.h"
#include "storage/SlotFile.h"
#include "support/FaultyFileSystem.h"
#include "support/IoErrorCode.h"

void StorageTest::Store(const std::vector<std::pair<std::string, std::string>>& entries) {
  int n = 0;
  for (const auto& [title, body] : entries) {
    WriteTitle(++n, title);
    WriteBody(n, body);
  }
  EntryCount = n;
}

namespace {

using SlotFileTest = StorageTest;
using Call = FaultyFileSystem::Call;

std::string Slot(int n) {
  return FileBytes("scards.dat").substr(n * SlotSize, SlotSize);
}

}  // namespace

TEST_F(SlotFileTest, SlotBytesAreLaidOutFieldByField) {
  WriteTitle(1, "Greeting");
  WriteBody(1, "Hello");
  std::string expected(SlotSize, '\0');
  expected.replace(0, 9, "\x08Greeting");
  expected.replace(81, 2,
                   "\x01"
                   "5");
  expected.replace(92, 6, "\x05Hello");
  EXPECT_EQ(FileBytes("scards.dat").size(), 2 * SlotSize);
  EXPECT_EQ(Slot(1), expected);
}

TEST_F(SlotFileTest, LongBodyFillsTheFourPartsAndRecordsItsFullLength) {
  std::string body;
  for (int i = 0; i < 1500; ++i) body += static_cast<char>('a' + i % 26);
  WriteTitle(3, std::string(100, 'T'));
  WriteBody(3, body);
  std::string slot = Slot(3);
  EXPECT_EQ(slot[0], 80);
  EXPECT_EQ(slot.substr(1, 80), std::string(80, 'T'));
  EXPECT_EQ(slot.substr(81, 5),
            "\x04"
            "1500");
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(static_cast<unsigned char>(slot[92 + k * 256]), 255);
    EXPECT_EQ(slot.substr(93 + k * 256, 255), body.substr(k * 255, 255));
  }
  EXPECT_EQ(ReadTitle(3), std::string(80, 'T'));
  EXPECT_EQ(ReadBody(3), body.substr(0, 1020));
}

TEST_F(SlotFileTest, BodiesReadBackAtPartBoundaries) {
  for (std::size_t length : {0u, 1u, 254u, 255u, 256u, 510u, 511u, 765u, 766u, 1019u, 1020u}) {
    std::string body(length, 'b');
    if (length) body.back() = 'z';
    WriteTitle(1, "t");
    WriteBody(1, body);
    EXPECT_EQ(ReadBody(1), body) << length;
  }
  WriteTitle(1, "t");
  WriteBody(1, std::string(256, 'q'));
  EXPECT_EQ(static_cast<unsigned char>(Slot(1)[348]), 1);
}

TEST_F(SlotFileTest, ReadKeepsTitleBlanksAndTrimsOnlyTheBodyEnd) {
  WriteTitle(1, "  spaced  ");
  WriteBody(1, "  lead\r\nline \r\n\t ");
  EXPECT_EQ(ReadTitle(1), "  spaced  ");
  EXPECT_EQ(ReadBody(1), "  lead\r\nline");
}

TEST_F(SlotFileTest, ReadingPastTheEndIsReadBeyondEndOfFile) {
  EXPECT_EQ(IoErrorCodeOf([] { ReadTitle(1); }), 100);
  EXPECT_TRUE(Exists("scards.dat"));  // opening creates the file
  EXPECT_EQ(FileBytes("scards.dat").size(), 0u);
  Store({{"a", "b"}});
  PutFile("scards.dat", FileBytes("scards.dat").substr(0, 2 * SlotSize - 1));
  EXPECT_EQ(IoErrorCodeOf([] { ReadBody(1); }), 100);
}

TEST_F(SlotFileTest, DamagedLengthsDoNotReadPastTheirFields) {
  std::string slot(SlotSize, 'x');
  slot[0] = static_cast<char>(200);
  slot[81] = static_cast<char>(200);
  PutFile("scards.dat", std::string(SlotSize, '\0') + slot);
  EXPECT_EQ(ReadTitle(1), std::string(80, 'x'));
  EXPECT_EQ(ReadBody(1).size(), 120u);  // "xxxx…" reads as 0: part 1 only, 'x' bytes long
}

TEST_F(SlotFileTest, DeleteMovesLaterEntriesDownAndKeepsTheOldLastSlot) {
  Store({{"one", "1"}, {"two", "2"}, {"three", "3"}, {"four", "4"}});
  std::string old_fourth = Slot(4);
  CurrentEntry = 2;
  DeleteEntry(2);
  EXPECT_EQ(EntryCount, 3);
  EXPECT_EQ(CurrentEntry, 2);
  EXPECT_EQ(ReadTitle(1), "one");
  EXPECT_EQ(ReadTitle(2), "three");
  EXPECT_EQ(ReadBody(3), "4");
  EXPECT_EQ(Slot(4), old_fourth);
  EXPECT_EQ(FileBytes("scards.dat").size(), 5 * SlotSize);

  CurrentEntry = 3;
  DeleteEntry(3);  // the last one: nothing moves
  EXPECT_EQ(EntryCount, 2);
  EXPECT_EQ(CurrentEntry, 2);
  EXPECT_EQ(ReadTitle(2), "three");
}

TEST_F(SlotFileTest, FailuresCarryTheFailedOperationsCode) {
  Store({{"a", "b"}});
  const struct {
    Call call;
    int error;
    int code;
  } cases[] = {{Call::Open, EACCES, 5},
               {Call::Open, ENOENT, 2},
               {Call::Read, EIO, EIO},
               {Call::Write, ENOSPC, 101}};
  for (const auto& c : cases) {
    FaultyFileSystem faults;
    faults.Fail(c.call, 1, c.error);
    EXPECT_EQ(IoErrorCodeOf([] {
                WriteTitle(1, "x");
                WriteBody(1, "y");
              }),
              c.code);
  }
  FaultyFileSystem faults;
  faults.ShortenWrite(1);
  EXPECT_EQ(IoErrorCodeOf([] { WriteTitle(1, "x"); }), 101);
}
