#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

constexpr mode_t OthersAccess = S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

}  // namespace

InstanceLock::InstanceLock(const DataFolder& folder, bool keep_others_out) : fs_(folder.Files()) {
  const std::string& path = folder.Path();
  // O_DIRECTORY refuses anything but a folder, so the open never blocks (a FIFO) and never
  // creates anything. The file system closes the descriptor on exec, so no child program
  // keeps the lock alive.
  fd_ = fs_.Open(path, O_RDONLY | O_DIRECTORY, 0);
  if (fd_ < 0) {
    error_ = FileError("open", path, errno);
    return;
  }
  // Closed before the lock is tried, so that from now on nobody else can open it to take it.
  struct stat info {};
  if (keep_others_out && fs_.StatOpen(fd_, &info) == 0 && (info.st_mode & OthersAccess) != 0) {
    const mode_t mode = info.st_mode & 07777;
    if (info.st_uid == ::geteuid() && fs_.ChangeMode(fd_, mode & ~OthersAccess) == 0)
      narrowed_from_ = mode;
    else
      open_to_others_ = true;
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
