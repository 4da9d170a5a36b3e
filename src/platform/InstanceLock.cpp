#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

InstanceLock::InstanceLock(const std::string& path) {
  // Read-only is enough for flock, and leaves the file's contents and times alone. The
  // descriptor is closed on exec, so no child program can keep the lock alive.
  do fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  int locked;
  do locked = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (locked < 0 && errno == EINTR);
  if (locked == 0) {
    outcome_ = Outcome::Taken;
    return;
  }
  if (errno == EWOULDBLOCK) {
    outcome_ = Outcome::HeldElsewhere;
  } else {
    error_ = errno;
  }
  ::close(fd_);
  fd_ = -1;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}
