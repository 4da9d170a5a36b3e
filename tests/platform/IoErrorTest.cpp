#include "platform/IoError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

TEST(IoError, MapsErrnoToTheCodesUsersKnow) {
  const struct {
    int error;
    int code;
    const char* text;
  } cases[] = {
      {ENOENT, 2, "File not found"},
      {ENOTDIR, 3, "Invalid filename"},
      {ENAMETOOLONG, 3, "Invalid filename"},
      {ELOOP, 3, "Invalid filename"},
      {EMFILE, 4, "Too many open files"},
      {ENFILE, 4, "Too many open files"},
      {EACCES, 5, "File access denied"},
      {EPERM, 5, "File access denied"},
      {EROFS, 5, "File access denied"},
      {EISDIR, 5, "File access denied"},
      {ETXTBSY, 5, "File access denied"},
      {ENOSPC, 101, "Disk full"},
      {EDQUOT, 101, "Disk full"},
      // An errno without a designed code keeps its number in the text, never in the code:
      // EIO is 5, which is access denied.
      {EIO, -EIO, "I/O error 5"},
      {EXDEV, -EXDEV, "I/O error 18"},
  };
  for (const auto& c : cases) {
    IoError error = FileError("open", "/data/scard.txt", c.error);
    EXPECT_EQ(CodeFromErrno(c.error), c.code) << c.error;
    EXPECT_EQ(error.Code(), c.code) << c.error;
    EXPECT_STREQ(error.what(), c.text) << c.error;
    EXPECT_EQ(error.Errno(), c.error);
  }
  EXPECT_STREQ(IoError(100).what(), "Read beyond end of file");
  EXPECT_STREQ(IoError(106).what(), "Invalid numeric input");
  EXPECT_STREQ(IoError(32).what(), "I/O error 32");
  EXPECT_STREQ(IoError(-32).what(), "I/O error 32");
}

TEST(IoError, TheDetailNamesTheFileItsFolderAndTheReason) {
  const struct {
    const char* operation;
    const char* path;
    int error;
    int code;
    std::string detail;
  } cases[] = {
      {"open", "/home/u/.local/share/snipcard/scard.txt", EACCES, 5,
       "scard.txt in /home/u/.local/share/snipcard: " + std::string(std::strerror(EACCES))},
      {"write", "/data/./sub/../scards.dat", ENOSPC, 101,
       "scards.dat in /data: " + std::string(std::strerror(ENOSPC))},
      {"read", "/data/scards.dat", 0, 100,
       "scards.dat in /data: the file ends before the whole record could be read"},
      {"write", "/data/scard.txt", 0, 101,
       "scard.txt in /data: only part of the data could be written"},
      // Names from outside write no lines and no terminal sequences of their own.
      {"open", "/data/x\nNothing was lost./scard\x1b[2J.txt", EACCES, 5,
       "scard\\x1B[2J.txt in /data/x\\nNothing was lost.: " + std::string(std::strerror(EACCES))},
  };
  for (const auto& c : cases) {
    IoError error = FileError(c.operation, c.path, c.error);
    EXPECT_EQ(error.Code(), c.code) << c.path;
    EXPECT_EQ(error.Operation(), c.operation) << c.path;
    EXPECT_EQ(error.Detail(), c.detail) << c.path;
  }
  // A relative path is shown in the folder it was relative to.
  IoError relative = FileError("open", "scard.prf", ENOENT);
  EXPECT_EQ(relative.Path(), (std::filesystem::current_path() / "scard.prf").string());
  // No file, no detail.
  EXPECT_EQ(IoError(ErrorReadBeyondEnd).Detail(), "");
}

TEST(IoError, ErrorBoxAddsAFullStopAfterCharactersAboveIt) {
  EXPECT_EQ(ErrorBoxText("Disk full"), "Disk full.");
  EXPECT_EQ(ErrorBoxText("I/O error 32"), "I/O error 32.");
  EXPECT_EQ(ErrorBoxText("Done."), "Done.");
  EXPECT_EQ(ErrorBoxText("Why!"), "Why!");  // '!' lies below '.'
  EXPECT_EQ(ErrorBoxText("Path/"), "Path/.");
  EXPECT_EQ(ErrorBoxText(""), "");
}
