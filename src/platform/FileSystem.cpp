/*
 * Passes each file-system call straight to its POSIX function through virtual members, so that a
 * subclass can replace any of them. The calls open, openat, read, write, pread, pwrite, ftruncate
 * and flock are repeated when a signal cuts them short with EINTR, and every open adds O_CLOEXEC.
 * FileExists, OpenRegularFile and PosixFiles work through a FileSystem reference, so a test's
 * subclass reaches them too. MoveNoReplace falls back to a hard link and an unlink where renameat2
 * is refused.
 */
#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "IoError.h"

int FileSystem::Open(const std::string& path, int flags, mode_t mode) {
  int fd;
  // O_CLOEXEC keeps the descriptor out of any program this process executes. The loop repeats only
  // an open cut short by a signal; any other failure is returned with errno as open(2) set it.
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t FileSystem::Read(int fd, void* buffer, size_t size) {
  ssize_t n;
  do n = ::read(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t FileSystem::Write(int fd, const void* buffer, size_t size) {
  ssize_t n;
  do n = ::write(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t FileSystem::ReadAt(int fd, void* buffer, size_t size, off_t offset) {
  ssize_t n;
  do n = ::pread(fd, buffer, size, offset);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t FileSystem::WriteAt(int fd, const void* buffer, size_t size, off_t offset) {
  ssize_t n;
  do n = ::pwrite(fd, buffer, size, offset);
  while (n < 0 && errno == EINTR);
  return n;
}

int FileSystem::Sync(int fd) {
  return ::fsync(fd);
}
int FileSystem::Close(int fd) {
  return ::close(fd);
}

int FileSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int FileSystem::Unlink(const std::string& path) {
  return ::unlink(path.c_str());
}
int FileSystem::OpenAt(int folder, const std::string& name, int flags, mode_t mode) {
  int fd;
  do fd = ::openat(folder, name.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int FileSystem::LinkStatAt(int folder, const std::string& name, struct stat* info) {
  return ::fstatat(folder, name.c_str(), info, AT_SYMLINK_NOFOLLOW);
}

int FileSystem::UnlinkAt(int folder, const std::string& name) {
  return ::unlinkat(folder, name.c_str(), 0);
}

int FileSystem::ExchangeAt(int folder, const std::string& a, const std::string& b) {
  return ::renameat2(folder, a.c_str(), folder, b.c_str(), RENAME_EXCHANGE);
}

int FileSystem::RenameNoReplaceAt(int folder, const std::string& from, const std::string& to) {
  return ::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE);
}

int FileSystem::RenameAt(int folder, const std::string& from, const std::string& to) {
  return ::renameat(folder, from.c_str(), folder, to.c_str());
}

int FileSystem::ChangeMode(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}
int FileSystem::StatOpen(int fd, struct stat* info) {
  return ::fstat(fd, info);
}
int FileSystem::Truncate(int fd, off_t size) {
  int result;
  do result = ::ftruncate(fd, size);
  while (result < 0 && errno == EINTR);
  return result;
}
int FileSystem::Access(const std::string& path, int mode) {
  return ::access(path.c_str(), mode);
}
int FileSystem::Stat(const std::string& path, struct stat* info) {
  return ::stat(path.c_str(), info);
}
int FileSystem::LinkStat(const std::string& path, struct stat* info) {
  return ::lstat(path.c_str(), info);
}

bool FileSystem::ReadLink(const std::string& path, std::string* target) {
  std::vector<char> buffer(256);
  for (;;) {
    // readlink truncates without telling and adds no terminator, so a result that fills the buffer
    // may be cut off. For example, 256 bytes read into a 256-byte buffer sends the loop round
    // again with 512.
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buffer.size()) {
      target->assign(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int FileSystem::Flock(int fd, int operation) {
  int result;
  do result = ::flock(fd, operation);
  while (result < 0 && errno == EINTR);
  return result;
}

bool FileSystem::ListFolder(const std::string& path, std::vector<std::string>* names) {
  DIR* folder = ::opendir(path.c_str());
  if (!folder) return false;
  names->clear();
  // readdir answers nullptr both at the end and on failure; only errno tells them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(std::move(name));
  }
  // closedir may set errno of its own, so the errno readdir left is kept and restored for the
  // caller.
  int error = errno;
  ::closedir(folder);
  errno = error;
  return error == 0;
}

int FileSystem::MakeFolder(const std::string& path, mode_t mode) {
  return ::mkdir(path.c_str(), mode);
}

int FileSystem::MoveNoReplace(int from_folder, const std::string& name, int to_folder,
                              const std::string& to_name) {
  if (::renameat2(from_folder, name.c_str(), to_folder, to_name.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // EINVAL and ENOSYS are taken as the flag being refused and lead to the fallback; any other
  // errno, EEXIST among them, is returned as it is.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A hard link is made only where no name is yet; the old name goes once the new one stands.
  if (::linkat(from_folder, name.c_str(), to_folder, to_name.c_str(), 0) != 0) return -1;
  // linkat with flags 0 does not follow a symbolic link at name, and it fails with EEXIST where
  // to_name already exists. If this unlink fails, both names stand and -1 is returned.
  return ::unlinkat(from_folder, name.c_str(), 0);
}

FileSystem& PosixFiles() {
  // Built on the first call; a function-local static is initialized only once, even with threads.
  static FileSystem posix;
  return posix;
}

bool FileExists(FileSystem& fs, const std::string& path) {
  struct stat info;
  if (fs.Stat(path, &info) == 0) return S_ISREG(info.st_mode);
  // ENOENT covers a dangling link, since stat follows it; ENOTDIR covers a path that runs through
  // a file.
  if (errno == ENOENT || errno == ENOTDIR) return false;
  ThrowFileError("stat", path, errno);
}

int OpenRegularFile(FileSystem& fs, const std::string& path, int flags, mode_t mode,
                    struct stat* status) {
  // O_NONBLOCK keeps a FIFO from blocking the open; regular files ignore it.
  int fd = fs.Open(path, flags | O_NONBLOCK, mode);
  // A link refused by O_NOFOLLOW is refused as any other file that is not one.
  if (fd < 0 && errno == ELOOP && (flags & O_NOFOLLOW)) errno = EACCES;
  if (fd < 0) return -1;
  struct stat info {};
  bool known = fs.StatOpen(fd, &info) == 0;
  if (known && S_ISREG(info.st_mode)) {
    if (status) *status = info;
    return fd;
  }
  // The errno kept is fstat's own when fstat failed, EISDIR for a folder, and EACCES for a device,
  // FIFO or socket. It is saved before Close, which may change errno.
  int error = !known ? errno : S_ISDIR(info.st_mode) ? EISDIR : EACCES;
  fs.Close(fd);
  errno = error;
  return -1;
}
