#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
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

// Whoever can open the folder can hold its lock: the lock of a run closes the folder to other
// users first, keeping what it needs to be reached through (its search bits), and says so.
TEST(InstanceLock, AFolderOthersCanOpenIsClosedToThemFirst) {
  const struct {
    mode_t before;
    mode_t after;
  } cases[] = {{0755, 0711}, {0775, 0711}, {0777, 0711}, {0750, 0710},
               {0744, 0700}, {0711, 0711}, {0700, 0700}};
  for (const auto& c : cases) {
    ScratchDirectory dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), c.before), 0);
    {
      InstanceLock probe{DataFolder(dir.Path())};  // a look, as the command line takes
      EXPECT_FALSE(probe.NarrowedFrom().has_value());
    }
    struct stat info {};
    ASSERT_EQ(stat(dir.Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.before);
    InstanceLock lock(DataFolder(dir.Path()), true);
    EXPECT_EQ(lock.Result(), Outcome::Taken);
    ASSERT_EQ(stat(dir.Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.after) << std::oct << c.before;
    EXPECT_EQ(lock.NarrowedFrom().has_value(), c.before != c.after) << std::oct << c.before;
    EXPECT_EQ(lock.NarrowedFrom().value_or(c.before), c.before);
    EXPECT_FALSE(lock.OpenToOthers());
  }

  // A folder whose mode cannot be changed is still locked, and known to be open to others.
  ScratchDirectory dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  FaultyFileSystem files;
  files.Fail(FaultyFileSystem::Call::ChangeMode, 1, EPERM);
  InstanceLock lock(DataFolder(dir.Path(), files), true);
  EXPECT_EQ(lock.Result(), Outcome::Taken);
  EXPECT_TRUE(lock.OpenToOthers());
  EXPECT_FALSE(lock.NarrowedFrom().has_value());
}

// Another user who could open the folder (mode 0755, as the default umask makes it) held its
// lock and kept every start out; once a run has locked it, no other user can open it.
TEST(InstanceLock, AnotherUserCannotHoldTheLockOfAFolderOnceLocked) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  ScratchDirectory dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0711), 0);
  ASSERT_EQ(mkdir(dir.File("data").c_str(), 0755), 0);
  const int parent = open(dir.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(parent, 0);
  // 0: the other user opened the folder and took its lock; 3: it could not open the folder.
  auto other_user_locks = [&] {
    pid_t child = fork();
    if (child == 0) {
      if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
      const int fd = openat(parent, "data", O_RDONLY | O_DIRECTORY);
      if (fd < 0) _exit(errno == EACCES ? 3 : 4);
      _exit(flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 5);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(other_user_locks(), 0);
  { InstanceLock lock(DataFolder(dir.File("data")), true); }
  EXPECT_EQ(other_user_locks(), 3);
  close(parent);

  // A folder of another user's is left as it is, and known to be open to others.
  ASSERT_EQ(mkdir(dir.File("theirs").c_str(), 0755), 0);
  ASSERT_EQ(chown(dir.File("theirs").c_str(), 65534, 65534), 0);
  InstanceLock theirs(DataFolder(dir.File("theirs")), true);
  EXPECT_EQ(theirs.Result(), Outcome::Taken);
  EXPECT_TRUE(theirs.OpenToOthers());
  struct stat info {};
  ASSERT_EQ(stat(dir.File("theirs").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}
