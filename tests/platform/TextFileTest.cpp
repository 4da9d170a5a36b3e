#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/IoError.h"
#include "platform/TextFile.h"
#include "support/FaultyFileSystem.h"
#include "support/IoErrorCode.h"
#include "support/ScratchDirectory.h"

namespace {

using Call = FaultyFileSystem::Call;

// Reads every line of name up to the end of the file.
std::vector<std::string> AllLines(const std::string& name) {
  TextFileReader reader;
  reader.Open(name);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  reader.Close();
  return lines;
}

void WriteLines(const std::string& name, const std::vector<std::string>& lines) {
  TextFileWriter writer;
  writer.Rewrite(name);
  for (const auto& line : lines) writer.WriteLine(line);
  writer.Close();
}

}  // namespace

TEST(TextFileReader, EndsLinesAtCrOrCrLfOnly) {
  ScratchDirectory dir;
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\nb\r\n", {"a\nb"}},  // a lone LF belongs to the line
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\r\n", {"a\n"}},
      {"a\x1a"
       "b\r\nc",
       {"a"}},  // character 26 ends the file
      {"\x1a", {}},
      {"", {}},
      {"last", {"last"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
      {"\xe9t\xe9\r\n", {"\xe9t\xe9"}},
  };
  for (const auto& c : cases) {
    PutFile("t.txt", c.bytes);
    EXPECT_EQ(AllLines("t.txt"), c.lines) << c.bytes;
  }
}

TEST(TextFileReader, ReadingAtTheEndGivesEmptyLines) {
  ScratchDirectory dir;
  PutFile("t.txt", "one\r\n");
  TextFileReader reader;
  reader.Open("t.txt");
  EXPECT_EQ(reader.ReadLine(), "one");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(reader.ReadLine(), "");
  reader.Close();
}

TEST(TextFileReader, LongLinesAcrossBufferRefills) {
  ScratchDirectory dir;
  std::string long_line(10000, 'x');
  PutFile("t.txt", long_line + "\r" + "\n" + long_line);
  EXPECT_EQ(AllLines("t.txt"), (std::vector<std::string>{long_line, long_line}));
}

TEST(TextFileReader, MissingFileIsReportedAsNotFound) {
  ScratchDirectory dir;
  EXPECT_EQ(IoErrorCodeOf([] { TextFileReader().Open("absent.txt"); }), 2);
}

TEST(TextFileWriter, WritesLinesWithCrLfAndLeavesNoTemporaryFile) {
  ScratchDirectory dir;
  WriteLines("out.txt", {"one", "", "tw\no"});
  EXPECT_EQ(FileBytes("out.txt"), "one\r\n\r\ntw\no\r\n");
  WriteLines("out.txt", {"new"});
  EXPECT_EQ(FileBytes("out.txt"), "new\r\n");
  EXPECT_EQ(ListDirectory(), "out.txt");
}

TEST(TextFileWriter, KeepsPermissionBitsAndWritesThroughLinks) {
  ScratchDirectory dir;
  PutFile("real.txt", "old\r\n");
  ::chmod("real.txt", 0640);
  ASSERT_EQ(::symlink("real.txt", "link.txt"), 0);
  WriteLines("link.txt", {"new"});

  struct stat info;
  ASSERT_EQ(::lstat("link.txt", &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(FileBytes("real.txt"), "new\r\n");
  ASSERT_EQ(::stat("real.txt", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(TextFileWriter, FailureLeavesTheOldFileAsItWas) {
  const struct {
    Call call;
    int nth;
    int error;
    int code;
  } cases[] = {
      {Call::Open, 1, EACCES, 5},    {Call::Open, 1, EMFILE, 4}, {Call::Write, 1, ENOSPC, 101},
      {Call::Write, 1, EIO, EIO},    {Call::Sync, 1, EIO, EIO},  {Call::Rename, 1, EXDEV, EXDEV},
      {Call::Write, 1, EDQUOT, 101},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    PutFile("out.txt", "old content\r\n");
    FaultyFileSystem faults;
    faults.Fail(c.call, c.nth, c.error);
    int code = 0;
    try {
      WriteLines("out.txt", {"new content", std::string(9000, 'z')});
    } catch (const IoError& e) {
      code = e.Code();
    }
    EXPECT_EQ(code, c.code) << c.error;
    EXPECT_EQ(FileBytes("out.txt"), "old content\r\n") << c.error;
    EXPECT_EQ(ListDirectory(), "out.txt") << c.error;
  }
}

TEST(TextFileWriter, ShortWriteThatCannotGoOnIsDiskFull) {
  ScratchDirectory dir;
  PutFile("out.txt", "old\r\n");
  FaultyFileSystem faults;
  faults.ShortenWrite(1);
  faults.Fail(Call::Write, 2, ENOSPC);
  try {
    WriteLines("out.txt", {"new"});
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.Code(), 101);
    EXPECT_STREQ(e.what(), "Disk full");
  }
  EXPECT_EQ(FileBytes("out.txt"), "old\r\n");
}
