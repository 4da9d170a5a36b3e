#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>

InstanceLock::InstanceLock(const DataFolder& folder) : fs_(folder.Files()) {
  const std::string& path = folder.Path();
  // O_DIRECTORY refuses anything but a folder, so the open never blocks (a FIFO) and never
  // creates anything. The file system closes the descriptor on exec, so no child program
  // keeps the lock alive.
  fd_ = fs_.Open(path, O_RDONLY | O_DIRECTORY, 0);
  if (fd_ < 0) {
    error_ = FileError("open", path, errno);
    return;
  }
  if (fs_.Flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    outcome_ = Outcome::Taken;
    return;
  }
  if (errno == EWOULDBLOCK)
    outcome_ = Outcome::HeldElsewhere;
  else
    error_ = FileError("flock", path, errno);
  fs_.Close(fd_);
  fd_ = -1;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) fs_.Close(fd_);
}
