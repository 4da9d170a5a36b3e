#include "app/BookFileWatcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <string>

#include "support/ScratchDirectory.h"
#include "support/Wait.h"

namespace {

// What other programs do to scard.txt reaches the watcher every time, however it was done,
// and a change that waits is offered again until it is shown.
TEST(BookFileWatcherTest, EveryOutsideChangeIsSeenAndAWaitingOneOfferedAgain) {
  int argc = 1;
  char name[] = "app_test";
  char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);
  ScratchDirectory dir;
  const std::string path = dir.File("scard.txt");
  PutFile(path, "one");
  int settled = 0;
  bool waiting = false;
  BookFileWatcher watcher(QString::fromStdString(dir.Path()), [&] {
    ++settled;
    return waiting;
  });
  auto settles_to = [&](int n, int milliseconds = 3000) {
    return WaitUntil([&] { return settled >= n; }, milliseconds) && settled == n;
  };
  auto replace = [&](const std::string& bytes) {
    PutFile(path + ".tmp", bytes);
    ASSERT_EQ(std::rename((path + ".tmp").c_str(), path.c_str()), 0);
  };
  auto append = [&](const char* bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes, 1), 1);
    close(fd);
  };

  // A sync tool's rename, twice: the file drops out of the watch the first time.
  replace("two");
  EXPECT_TRUE(settles_to(1)) << settled;
  replace("three");
  EXPECT_TRUE(settles_to(2)) << settled;
  // The old file still held open by another program when it is replaced: an editor's write
  // to the new one after that is seen all the same.
  int held = open(path.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  replace("four");
  EXPECT_TRUE(settles_to(3)) << settled;
  append("!");
  EXPECT_TRUE(settles_to(4)) << settled;
  close(held);

  // The fields hold unsaved text: the change is offered again after each of the user's keys
  // or clicks until it is shown, then no more; left idle, nothing is asked meanwhile.
  QWidget field;
  waiting = true;
  append("?");
  EXPECT_TRUE(settles_to(5)) << settled;
  QTest::qWait(3 * BookFileWatcher::SettleMilliseconds);
  EXPECT_EQ(settled, 5);
  QTest::keyClick(&field, Qt::Key_A);
  EXPECT_TRUE(settles_to(6)) << settled;
  waiting = false;
  QTest::mouseClick(&field, Qt::LeftButton);
  EXPECT_TRUE(settles_to(7)) << settled;
  QTest::keyClick(&field, Qt::Key_B);
  QTest::qWait(3 * BookFileWatcher::SettleMilliseconds);
  EXPECT_EQ(settled, 7);
}

}  // namespace
