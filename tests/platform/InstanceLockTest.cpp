#include "platform/InstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/FaultyFileSystem.h"
#include "support/ScratchDirectory.h"

namespace {

using Outcome = InstanceLock::Outcome;

}  // namespace

TEST(InstanceLock, OneHolderAtATimeAndTheFileLeftEmpty) {
  ScratchDirectory dir;
  DataFolder folder(dir.Path());
  {
    InstanceLock first(folder);
    EXPECT_EQ(first.Result(), Outcome::Taken);
    // A second open of the file, as a second start makes, finds it held.
    InstanceLock second(folder);
    EXPECT_EQ(second.Result(), Outcome::HeldElsewhere);
    EXPECT_FALSE(second.Error().has_value());
  }
  InstanceLock after(folder);
  EXPECT_EQ(after.Result(), Outcome::Taken);
  EXPECT_EQ(ListDirectory(dir.Path()), ".snipcard.lock");
  EXPECT_EQ(FileBytes(dir.File(InstanceLockFileName)), "");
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
  EXPECT_EQ(missing.Error()->Path(), dir.File("missing/.snipcard.lock"));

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
