#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/FileSnapshot.h"
#include "platform/IoError.h"
#include "platform/TextFile.h"
#include "support/FaultyFileSystem.h"
#include "support/IoErrorCode.h"
#include "support/ScratchDirectory.h"

namespace {

using Call = FaultyFileSystem::Call;

// Reads every line of the file at path up to the end of the file, once with ReadLine and
// once more with NextLine, which must give the same lines.
std::vector<std::string> AllLines(const std::string& path, FileSystem& fs = PosixFiles()) {
  TextFileReader reader(fs);
  reader.Open(path);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  reader.Close();

  reader.Open(path);
  std::vector<std::string> viewed;
  while (!reader.AtEnd()) viewed.emplace_back(reader.NextLine());
  reader.Close();
  EXPECT_EQ(viewed, lines) << "NextLine and ReadLine differ";
  return lines;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines,
                FileSystem& fs = PosixFiles()) {
  TextFileWriter writer(fs);
  writer.Rewrite(path);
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
    PutFile(dir.File("t.txt"), c.bytes);
    EXPECT_EQ(AllLines(dir.File("t.txt")), c.lines) << c.bytes;
  }
}

TEST(TextFileReader, ReadingAtTheEndGivesEmptyLines) {
  ScratchDirectory dir;
  PutFile(dir.File("t.txt"), "one\r\n");
  TextFileReader reader(PosixFiles());
  reader.Open(dir.File("t.txt"));
  EXPECT_EQ(reader.ReadLine(), "one");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(reader.NextLine(), "");
  reader.Close();
}

TEST(TextFileReader, LongLinesAcrossBufferRefills) {
  ScratchDirectory dir;
  std::string long_line(10000, 'x');
  PutFile(dir.File("t.txt"), long_line + "\r" + "\n" + long_line);
  EXPECT_EQ(AllLines(dir.File("t.txt")), (std::vector<std::string>{long_line, long_line}));
}

TEST(TextFileReader, LinesAndEndMarksAcrossBufferRefills) {
  ScratchDirectory dir;
  // Each row puts its bytes where one buffer fill ends and the next begins, for buffers of
  // 4 KiB and 64 KiB and for the second refill of a 64 KiB buffer.
  for (std::size_t boundary : {std::size_t{1} << 12, std::size_t{1} << 16, std::size_t{1} << 17}) {
    std::string pad(boundary - 1, 'p');  // a line that ends one byte before the boundary
    std::string across(2 * boundary + 1, 'l');
    const std::string eof = "\x1a";
    const struct {
      const char* name;
      std::string bytes;
      std::vector<std::string> lines;
    } cases[] = {
        {"CR LF split", pad + "\r\nnext", {pad, "next"}},
        {"CR LF split, then the end", pad + "\r\n", {pad}},
        {"CR as the last byte", pad + "\r", {pad}},
        {"CR LF ending a fill", pad.substr(1) + "\r\nnext", {pad.substr(1), "next"}},
        {"lone CR split", pad + "\rnext", {pad, "next"}},
        {"CR CR LF split", pad + "\r\r\nnext", {pad, "", "next"}},
        {"lone LF after the boundary", pad + "q\nnext\r\n", {pad + "q\nnext"}},
        {"CR, then character 26", pad + "\r" + eof + "after\r\n", {pad}},
        {"character 26 first in a fill", pad + "q" + eof + "after", {pad + "q"}},
        {"character 26 later in a fill",
         pad + "\r\nlater" + eof + "after\r\n" + pad,
         {pad, "later"}},
        {"character 26 before the boundary", "a\r\n" + eof + pad + "\r\nafter", {"a"}},
        {"line over three fills", across + "\r\nend", {across, "end"}},
    };
    for (const auto& c : cases) {
      PutFile(dir.File("t.txt"), c.bytes);
      EXPECT_EQ(AllLines(dir.File("t.txt")), c.lines) << c.name << " at " << boundary;
    }
  }
}

TEST(TextFileReader, FailedReadInTheMiddleCarriesItsCode) {
  ScratchDirectory dir;
  PutFile(dir.File("t.txt"), std::string(200000, 'x') + "\r\nend\r\n");
  FaultyFileSystem faults;
  faults.Fail(Call::Read, 2, EIO);
  try {
    AllLines(dir.File("t.txt"), faults);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.Code(), -EIO);
    EXPECT_EQ(e.Operation(), "read");
    EXPECT_EQ(e.Path(), dir.File("t.txt"));
    EXPECT_EQ(e.Errno(), EIO);
  }
}

TEST(TextFileReader, MissingFileIsReportedAsNotFound) {
  ScratchDirectory dir;
  EXPECT_EQ(IoErrorCodeOf([&] { TextFileReader(PosixFiles()).Open(dir.File("absent.txt")); }), 2);
}

TEST(TextFileWriter, WritesLinesWithCrLfAndLeavesNoTemporaryFile) {
  ScratchDirectory dir;
  WriteLines(dir.File("out.txt"), {"one", "", "tw\no"});
  EXPECT_EQ(FileBytes(dir.File("out.txt")), "one\r\n\r\ntw\no\r\n");
  WriteLines(dir.File("out.txt"), {"new"});
  EXPECT_EQ(FileBytes(dir.File("out.txt")), "new\r\n");
  EXPECT_EQ(ListDirectory(dir.Path()), "out.txt");
}

TEST(TextFileWriter, AFileMadeAnewTakesTheModelsModeEvenOnceTheModelIsGone) {
  ScratchDirectory dir;
  auto mode_of = [&](const std::string& name) {
    struct stat info;
    return ::stat(dir.File(name).c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
  };
  mode_t umask_before = ::umask(022);
  WriteLines(dir.File("other.txt"), {"no model yet"});
  EXPECT_EQ(mode_of("other.txt"), 0644u);  // the umask's default

  const std::string text = ModeModelNames[0], slot_file = ModeModelNames[1];
  PutFile(dir.File(text), "entries\r\n");
  ::chmod(dir.File(text).c_str(), 0600);
  WriteLines(dir.File("scard.prf"), {"prefs"});
  EXPECT_EQ(mode_of("scard.prf"), 0600u);
  // Deleted from outside, the text file comes back with the bits of the slot file, which was
  // made with its bits.
  PutFile(dir.File(slot_file), "");
  ::chmod(dir.File(slot_file).c_str(), 0600);
  ::unlink(dir.File(text).c_str());
  WriteLines(dir.File(text), {"entries again"});
  EXPECT_EQ(mode_of(text), 0600u);
  ::umask(umask_before);
}

TEST(TextFileWriter, KeepsPermissionBitsAndNeverWritesThroughLinks) {
  ScratchDirectory dir;
  PutFile(dir.File("real.txt"), "old\r\n");
  ::chmod(dir.File("real.txt").c_str(), 0640);
  WriteLines(dir.File("real.txt"), {"new"});
  struct stat info;
  ASSERT_EQ(::stat(dir.File("real.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // A link, as another machine can plant one: refused, the file it names untouched, and no
  // temporary file made beside either.
  ::mkdir(dir.File("inner").c_str(), 0755);
  ASSERT_EQ(::symlink("../real.txt", dir.File("inner/link.txt").c_str()), 0);
  EXPECT_EQ(IoErrorCodeOf([&] { WriteLines(dir.File("inner/link.txt"), {"planted"}); }), 5);
  ASSERT_EQ(::lstat(dir.File("inner/link.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(FileBytes(dir.File("real.txt")), "new\r\n");
  EXPECT_EQ(ListDirectory(dir.Path()), "inner real.txt");
  EXPECT_EQ(ListDirectory(dir.File("inner")), "link.txt");
}

TEST(TextFileWriter, FailureLeavesTheOldFileAsItWas) {
  const struct {
    Call call;
    int nth;
    int error;
    int code;
  } cases[] = {
      {Call::Open, 1, EACCES, 5},    {Call::Open, 1, EMFILE, 4},  {Call::Write, 1, ENOSPC, 101},
      {Call::Write, 1, EIO, -EIO},   {Call::Sync, 1, EIO, -EIO},  {Call::Rename, 1, EXDEV, -EXDEV},
      {Call::Write, 1, EDQUOT, 101}, {Call::Close, 1, EIO, -EIO},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    PutFile(dir.File("out.txt"), "old content\r\n");
    FaultyFileSystem faults;
    faults.Fail(c.call, c.nth, c.error);
    int code = 0;
    std::string path;
    try {
      WriteLines(dir.File("out.txt"), {"new content", std::string(9000, 'z')}, faults);
    } catch (const IoError& e) {
      code = e.Code();
      path = e.Path();
    }
    EXPECT_EQ(code, c.code) << c.error;
    // The error names the file being replaced, never the temporary file beside it.
    EXPECT_EQ(path, dir.File("out.txt")) << c.error;
    EXPECT_EQ(FileBytes(dir.File("out.txt")), "old content\r\n") << c.error;
    EXPECT_EQ(ListDirectory(dir.Path()), "out.txt") << c.error;
  }
}

// A guarded close replaces only the version it expects, whenever another arrives: before the
// last look, or after it and right before the new file takes its place (where only the exchange
// can tell). A file system without the exchange falls back to that last look.
TEST(TextFileWriter, AGuardedCloseNeverReplacesAnotherVersion) {
  enum class Arrives { Never, BeforeTheLook, BeforeTheExchange };
  const struct {
    const char* name;
    bool exchange;
    Arrives arrives;
  } cases[] = {
      {"exchange, untouched", true, Arrives::Never},
      {"exchange, before the look", true, Arrives::BeforeTheLook},
      {"exchange, after the look", true, Arrives::BeforeTheExchange},
      {"no exchange, untouched", false, Arrives::Never},
      {"no exchange, before the look", false, Arrives::BeforeTheLook},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const std::string path = dir.File("out.txt");
    PutFile(path, "old\r\n");
    FaultyFileSystem faults;
    if (!c.exchange) faults.WithoutExchange();
    const std::optional<FileSnapshot> read = StatSnapshot(faults, path);
    auto arrive = [&] {
      PutFile(dir.File("theirs.tmp"), "theirs\r\n");
      ASSERT_EQ(::rename(dir.File("theirs.tmp").c_str(), path.c_str()), 0);
    };
    bool replaced = false;
    {
      TextFileWriter writer(faults);
      writer.Rewrite(path);
      writer.WriteLine("new");
      // The writer looks at the name when it starts, then once more right before replacing.
      if (c.arrives == Arrives::BeforeTheLook) faults.Before(Call::LinkStat, 1, arrive);
      if (c.arrives == Arrives::BeforeTheExchange) faults.Before(Call::Rename, 1, arrive);
      replaced = writer.Close({}, [&](const std::optional<FileSnapshot>& old) {
        return old && read && SameFileAndTime(*old, *read);
      });
      EXPECT_EQ(writer.CheckedWithoutExchange(), replaced && !c.exchange);
    }
    EXPECT_EQ(replaced, c.arrives == Arrives::Never);
    EXPECT_EQ(FileBytes(path), replaced ? "new\r\n" : "theirs\r\n");
    EXPECT_EQ(ListDirectory(dir.Path()), "out.txt");
  }

  // Where there was no file, the new one takes the name only while it stays free.
  ScratchDirectory dir;
  const std::string path = dir.File("new.txt");
  FaultyFileSystem faults;
  TextFileWriter writer(faults);
  writer.Rewrite(path);
  writer.WriteLine("ours");
  faults.Before(Call::Rename, 1, [&] { PutFile(path, "theirs\r\n"); });
  EXPECT_FALSE(writer.Close({}, [](const std::optional<FileSnapshot>& old) { return !old; }));
  EXPECT_EQ(FileBytes(path), "theirs\r\n");
}

TEST(TextFileWriter, ShortWriteThatCannotGoOnIsDiskFull) {
  ScratchDirectory dir;
  PutFile(dir.File("out.txt"), "old\r\n");
  FaultyFileSystem faults;
  faults.ShortenWrite(1);
  faults.Fail(Call::Write, 2, ENOSPC);
  try {
    WriteLines(dir.File("out.txt"), {"new"}, faults);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.Code(), 101);
    EXPECT_STREQ(e.what(), "Disk full");
  }
  EXPECT_EQ(FileBytes(dir.File("out.txt")), "old\r\n");
}

// A device, a FIFO or a folder where a file should be, also at the end of a link, is never
// read, replaced or written: code 5, and the thing stays what it was.
TEST(TextFiles, OnlyRegularFilesAreReadOrReplaced) {
  ScratchDirectory dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0755), 0);
  const struct {
    const char* name;
    const char* target;  // what the link points at, or nullptr for the thing itself
  } cases[] = {
      {"fifo", nullptr},        {"folder", nullptr},     {"to-fifo", "fifo"},
      {"to-null", "/dev/null"}, {"to-folder", "folder"},
  };
  for (const auto& c : cases) {
    std::string path = dir.File(c.name);
    if (c.target) {
      ASSERT_EQ(::symlink(c.target, path.c_str()), 0) << c.name;
    }
    EXPECT_EQ(IoErrorCodeOf([&] { WriteLines(path, {"never"}); }), 5) << c.name;
    EXPECT_EQ(IoErrorCodeOf([&] {
                TextFileReader reader(PosixFiles());
                reader.Open(path);
              }),
              5)
        << c.name;
  }
  struct stat info;
  ASSERT_EQ(::lstat(dir.File("fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(ListDirectory(dir.Path()), "fifo folder to-fifo to-folder to-null");
}

TEST(TextFiles, StaleReplacementsAreRemovedAndNothingElse) {
  ScratchDirectory dir;
  for (const char* name :
       {".scard.txt.new-123-0", ".scard.txt.new-9-14", ".scard.prf.new-77-1",
        ".scard.utf8.txt.new-4-2", "scard.txt", "scard.utf8.txt", ".scard.utf8.txt.new-x",
        ".scard.txt.new-x", ".other.new-1-0", "keep.new-1-0"})
    PutFile(dir.File(name), "x");
  ::mkdir(dir.File(".scard.txt.new-5-0").c_str(), 0755);
  FaultyFileSystem files;
  EXPECT_EQ(RemoveStaleReplacements(DataFolder(dir.Path(), files),
                                    {"scard.txt", "scard.utf8.txt", "scard.prf"}),
            4);
  EXPECT_EQ(ListDirectory(dir.Path()),
            ".other.new-1-0 .scard.txt.new-5-0 .scard.txt.new-x .scard.utf8.txt.new-x "
            "keep.new-1-0 scard.txt scard.utf8.txt");
  // The sweep goes through the folder's file system: one listing, then the removals.
  EXPECT_EQ(files.Count(FaultyFileSystem::Call::ListFolder), 1);
  EXPECT_EQ(files.Count(FaultyFileSystem::Call::Unlink), 4);

  // A folder that cannot be listed leaves nothing to remove.
  PutFile(dir.File(".scard.txt.new-1-0"), "x");
  files.Fail(FaultyFileSystem::Call::ListFolder, 1, EACCES);
  EXPECT_EQ(RemoveStaleReplacements(DataFolder(dir.Path(), files), {"scard.txt"}), 0);
  EXPECT_TRUE(Exists(dir.File(".scard.txt.new-1-0")));
}
