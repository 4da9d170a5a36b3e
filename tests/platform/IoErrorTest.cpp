#include <gtest/gtest.h>

#include <cerrno>

#include "platform/IoError.h"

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
      {EIO, EIO, "I/O error 5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeFromErrno(c.error), c.code) << c.error;
    EXPECT_EQ(ErrorFromErrno(c.error).Code(), c.code) << c.error;
    EXPECT_EQ(ErrorFromErrno(c.error).what(), std::string(c.text)) << c.error;
  }
  EXPECT_STREQ(IoError(100).what(), "Read beyond end of file");
  EXPECT_STREQ(IoError(106).what(), "Invalid numeric input");
  EXPECT_STREQ(IoError(32).what(), "I/O error 32");
}

TEST(IoError, ErrorBoxAddsAFullStopAfterCharactersAboveIt) {
  EXPECT_EQ(ErrorBoxText("Disk full"), "Disk full.");
  EXPECT_EQ(ErrorBoxText("I/O error 32"), "I/O error 32.");
  EXPECT_EQ(ErrorBoxText("Done."), "Done.");
  EXPECT_EQ(ErrorBoxText("Why!"), "Why!");  // '!' lies below '.'
  EXPECT_EQ(ErrorBoxText("Path/"), "Path/.");
  EXPECT_EQ(ErrorBoxText(""), "");
}
