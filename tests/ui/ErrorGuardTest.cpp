/*
 * Checks how ErrorGuard reports an exception thrown by the callable it guards: Guarded returns
 * false after an exception and true when the callable returns normally. An IoError tied to a file
 * is shown in a box as its text, with the file, its folder and the system's reason on a second
 * line. The same report goes to standard error as one line, prefixed by the program name and
 * ending with the failed call. Errors that name no file reach only the box.
 */
#include "ui/ErrorGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/IoError.h"
#include "platform/TextFile.h"
#include "support/FaultyFileSystem.h"
#include "support/ScratchDirectory.h"
#include "ui/BoxRecorder.h"

TEST(ErrorGuard, AnIoErrorShowsItsTextThenTheFileAndTheFolderThatFailed) {
  ScratchDirectory dir;
  // A folder name beyond ASCII and beyond the code page, as the file system spells it (UTF-8),
  // which the box takes as it is.
  const std::string folder = dir.File("B\u00fcro \u0142\u0105cz\u0119");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  PutFile(folder + "/scard.txt", "text\r\n");
  FaultyFileSystem files;
  // The first Open call fails with EACCES, so TextFileReader::Open throws before any byte is read,
  // and the box's reason is strerror(EACCES).
  files.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
  BoxRecorder boxes;
  ErrorGuard guard(boxes, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(guard.Guarded([&] { TextFileReader(files).Open(folder + "/scard.txt"); }));
  std::string logged = testing::internal::GetCapturedStderr();

  const std::string reason = std::strerror(EACCES);
  EXPECT_EQ(boxes.Errors(), std::vector<std::string>{"File access denied.\nscard.txt in " + folder +
                                                     ": " + reason});
  EXPECT_EQ(logged,
            "snipcard: File access denied. scard.txt in " + folder + ": " + reason + " (open)\n");
}

TEST(ErrorGuard, AnErrorOfNoFileShowsItsTextAlone) {
  BoxRecorder boxes;
  ErrorGuard guard(boxes, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(guard.Guarded([] { throw IoError(ErrorReadBeyondEnd); }));
  EXPECT_FALSE(guard.Guarded([] { throw std::runtime_error("Other"); }));
  EXPECT_TRUE(guard.Guarded([] {}));
  // Nothing reaches standard error here: only a file error is logged.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // A full stop is added to text that has none, so "Other" is shown as "Other.".
  EXPECT_EQ(boxes.Errors(), (std::vector<std::string>{"Read beyond end of file.", "Other."}));
}
