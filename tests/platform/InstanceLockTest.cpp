#include "platform/InstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "support/FaultyFileSystem.h"
#include "support/ScratchDirectory.h"

namespace {

using Outcome = InstanceLock::Outcome;

}  // namespace

TEST(InstanceLock, OneHolderAtATimeAndNothingMadeInTheFolder) {
  ScratchDirectory dir;
  DataFolder folder(dir.Path());
  {
    InstanceLock first(folder);
    EXPECT_EQ(first.Result(), Outcome::Taken);
    // A second open of the folder, as a second start makes, finds it held.
    InstanceLock second(folder);
    EXPECT_EQ(second.Result(), Outcome::HeldElsewhere);
    EXPECT_FALSE(second.Error().has_value());
  }
  InstanceLock after(folder);
  EXPECT_EQ(after.Result(), Outcome::Taken);
  EXPECT_EQ(ListDirectory(dir.Path()), "");
}

// Whatever clean-up and sync tools, or an older program, leave or do in the folder while a
// run holds it, a second start still finds it held, and what lies there stays as it was.
TEST(InstanceLock, NothingDoneToTheFolderFilesLetsASecondHolderIn) {
  const std::string old_lock = ".snipcard.lock";
  struct Case {
    const char* what;
    std::function<void(const ScratchDirectory&)> before;  // made before the first start
    std::function<void(const ScratchDirectory&)> during;  // done while it runs
  };
  auto file = [&](const ScratchDirectory& d) { PutFile(d.File(old_lock), ""); };
  const Case cases[] = {
      {"an old lock file removed", file,
       [&](const ScratchDirectory& d) { ASSERT_EQ(unlink(d.File(old_lock).c_str()), 0); }},
      {"an old lock file replaced by a rename", file,
       [&](const ScratchDirectory& d) {
         PutFile(d.File("new"), "");
         ASSERT_EQ(std::rename(d.File("new").c_str(), d.File(old_lock).c_str()), 0);
       }},
      {"a folder as the old lock file",
       [&](const ScratchDirectory& d) { ASSERT_EQ(mkdir(d.File(old_lock).c_str(), 0755), 0); },
       [](const ScratchDirectory&) {}},
      {"an old lock file of mode 000",
       [&](const ScratchDirectory& d) {
         PutFile(d.File(old_lock), "");
         ASSERT_EQ(chmod(d.File(old_lock).c_str(), 0), 0);
       },
       [](const ScratchDirectory&) {}},
      {"a FIFO as the old lock file",
       [&](const ScratchDirectory& d) { ASSERT_EQ(mkfifo(d.File(old_lock).c_str(), 0644), 0); },
       [](const ScratchDirectory&) {}},
      {"a dangling link as the old lock file",
       [&](const ScratchDirectory& d) {
         ASSERT_EQ(symlink(d.File("target").c_str(), d.File(old_lock).c_str()), 0);
       },
       [](const ScratchDirectory&) {}},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    c.before(dir);
    std::string listed = ListDirectory(dir.Path());
    InstanceLock first{DataFolder(dir.Path())};
    EXPECT_EQ(first.Result(), Outcome::Taken) << c.what;
    EXPECT_EQ(ListDirectory(dir.Path()), listed) << c.what;
    c.during(dir);
    EXPECT_EQ(InstanceLock(DataFolder(dir.Path())).Result(), Outcome::HeldElsewhere) << c.what;
  }
}

// The lock belongs to the folder, not to the path it was reached by.
TEST(InstanceLock, EveryPathToTheFolderMeetsTheSameLock) {
  ScratchDirectory dir;
  ASSERT_EQ(mkdir(dir.File("data").c_str(), 0755), 0);
  InstanceLock first{DataFolder(dir.File("data"))};
  ASSERT_EQ(first.Result(), Outcome::Taken);
  ASSERT_EQ(symlink("data", dir.File("link").c_str()), 0);
  EXPECT_EQ(InstanceLock(DataFolder(dir.File("link"))).Result(), Outcome::HeldElsewhere);
  ASSERT_EQ(std::rename(dir.File("data").c_str(), dir.File("renamed").c_str()), 0);
  EXPECT_EQ(InstanceLock(DataFolder(dir.File("renamed"))).Result(), Outcome::HeldElsewhere);
}

TEST(InstanceLock, AKilledHolderKeepsNoOneOut) {
  ScratchDirectory dir;
  DataFolder folder(dir.Path());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    InstanceLock lock(folder);
    char taken = lock.Result() == Outcome::Taken ? 'y' : 'n';
    if (write(ready[1], &taken, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char taken = 0;
  ASSERT_EQ(read(ready[0], &taken, 1), 1);
  EXPECT_EQ(taken, 'y');
  EXPECT_EQ(InstanceLock(folder).Result(), Outcome::HeldElsewhere);
  kill(holder, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_EQ(InstanceLock(folder).Result(), Outcome::Taken);
  close(ready[0]);
  close(ready[1]);
}

TEST(InstanceLock, AFailedOpenOrLockFailsWithItsError) {
  ScratchDirectory dir;
  InstanceLock missing(DataFolder(dir.File("missing")));
  EXPECT_EQ(missing.Result(), Outcome::Failed);
  ASSERT_TRUE(missing.Error().has_value());
  EXPECT_EQ(missing.Error()->Errno(), ENOENT);
  EXPECT_EQ(missing.Error()->Code(), 2);
  EXPECT_EQ(missing.Error()->Path(), dir.File("missing"));
  // A file where the folder should be is no folder to lock, and is left alone.
  PutFile(dir.File("file"), "x");
  InstanceLock file{DataFolder(dir.File("file"))};
  EXPECT_EQ(file.Result(), Outcome::Failed);
  EXPECT_EQ(file.Error()->Errno(), ENOTDIR);
  EXPECT_EQ(FileBytes(dir.File("file")), "x");

  // The lock goes through the folder's file system like every other file operation.
  FaultyFileSystem files;
  files.Fail(FaultyFileSystem::Call::Flock, 1, ENOLCK);
  InstanceLock refused((DataFolder(dir.Path(), files)));
  EXPECT_EQ(refused.Result(), Outcome::Failed);
  ASSERT_TRUE(refused.Error().has_value());
  EXPECT_EQ(refused.Error()->Operation(), "flock");
  EXPECT_EQ(refused.Error()->Errno(), ENOLCK);
  EXPECT_EQ(files.Count(FaultyFileSystem::Call::Close), 1);  // the file is not kept open
  EXPECT_EQ(InstanceLock(DataFolder(dir.Path(), files)).Result(), Outcome::Taken);
}
