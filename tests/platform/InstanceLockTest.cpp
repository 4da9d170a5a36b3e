#include "platform/InstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/ScratchDirectory.h"

namespace {

using Outcome = InstanceLock::Outcome;

}  // namespace

TEST(InstanceLock, OneHolderAtATimeAndTheFileLeftEmpty) {
  ScratchDirectory dir;
  {
    InstanceLock first(InstanceLockFileName);
    EXPECT_EQ(first.Result(), Outcome::Taken);
    // A second open of the file, as a second start makes, finds it held.
    InstanceLock second(InstanceLockFileName);
    EXPECT_EQ(second.Result(), Outcome::HeldElsewhere);
    EXPECT_EQ(second.Error(), 0);
  }
  InstanceLock after(InstanceLockFileName);
  EXPECT_EQ(after.Result(), Outcome::Taken);
  EXPECT_EQ(ListDirectory(), ".snipcard.lock");
  EXPECT_EQ(FileBytes(InstanceLockFileName), "");
}

TEST(InstanceLock, AKilledHolderKeepsNoOneOut) {
  ScratchDirectory dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    InstanceLock lock(InstanceLockFileName);
    char taken = lock.Result() == Outcome::Taken ? 'y' : 'n';
    if (write(ready[1], &taken, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char taken = 0;
  ASSERT_EQ(read(ready[0], &taken, 1), 1);
  EXPECT_EQ(taken, 'y');
  EXPECT_EQ(InstanceLock(InstanceLockFileName).Result(), Outcome::HeldElsewhere);
  kill(holder, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_EQ(InstanceLock(InstanceLockFileName).Result(), Outcome::Taken);
  close(ready[0]);
  close(ready[1]);
}

TEST(InstanceLock, AFileThatCannotBeOpenedFailsWithItsError) {
  ScratchDirectory dir;
  InstanceLock lock("missing/.snipcard.lock");
  EXPECT_EQ(lock.Result(), Outcome::Failed);
  EXPECT_EQ(lock.Error(), ENOENT);
}
