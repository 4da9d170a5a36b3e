#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

// The one door through which the program touches the file system. Every call answers as
// its POSIX namesake does: -1 (or false) with errno set on failure. The stores reach it
// through their DataFolder; tests pass a subclass that fails chosen calls.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int Open(const std::string& path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* buffer, size_t size);
  virtual ssize_t Write(int fd, const void* buffer, size_t size);
  // pread(2) and pwrite(2): at offset, leaving the file position alone.
  virtual ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset);
  virtual ssize_t WriteAt(int fd, const void* buffer, size_t size, off_t offset);
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int Unlink(const std::string& path);
  // The same inside the folder open as folder, so that where a name leads is fixed by the
  // descriptor, not by the folder's path at the time of the call: openat(2), fstatat(2)
  // without following a link, unlinkat(2).
  virtual int OpenAt(int folder, const std::string& name, int flags, mode_t mode);
  virtual int LinkStatAt(int folder, const std::string& name, struct stat* info);
  virtual int UnlinkAt(int folder, const std::string& name);
  // renameat2(2) inside folder: RENAME_EXCHANGE swaps the two names in one step, both
  // staying; RENAME_NOREPLACE renames only while to does not exist. A file system without
  // them answers EINVAL (or ENOSYS, EOPNOTSUPP).
  virtual int ExchangeAt(int folder, const std::string& a, const std::string& b);
  virtual int RenameNoReplaceAt(int folder, const std::string& from, const std::string& to);
  // renameat(2) inside folder, replacing to.
  virtual int RenameAt(int folder, const std::string& from, const std::string& to);
  virtual int ChangeMode(int fd, mode_t mode);
  // fstat(2) and ftruncate(2).
  virtual int StatOpen(int fd, struct stat* info);
  virtual int Truncate(int fd, off_t size);
  virtual int Access(const std::string& path, int mode);
  // stat(2), following symbolic links.
  virtual int Stat(const std::string& path, struct stat* info);
  // lstat(2), not following them.
  virtual int LinkStat(const std::string& path, struct stat* info);
  // The target of a symbolic link; false with errno set when path is no link.
  virtual bool ReadLink(const std::string& path, std::string* target);
  // flock(2) on an open file.
  virtual int Flock(int fd, int operation);
  // The names in the folder at path, "." and ".." left out, in no particular order.
  virtual bool ListFolder(const std::string& path, std::vector<std::string>* names);
  // mkdir(2): a link or anything else already at path fails with EEXIST, never followed.
  virtual int MakeFolder(const std::string& path, mode_t mode);
  // Moves name in the folder open as from_folder to to_name in the one open as to_folder, never
  // over a file there (EEXIST): renameat2(2) with RENAME_NOREPLACE, or where the file system
  // lacks it a hard link and an unlink. Neither name is followed when it is a link.
  virtual int MoveNoReplace(int from_folder, const std::string& name, int to_folder,
                            const std::string& to_name);
};

// An open descriptor of a file system, closed on every way out without reporting, so that the
// error shown stays the one that ended the work.
class Descriptor {
 public:
  Descriptor(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) fs_.Close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Fd() const { return fd_; }

 private:
  FileSystem& fs_;
  int fd_;
};

// The POSIX file system: stateless, so one instance serves every folder.
FileSystem& PosixFiles();

// True when path names an existing regular file of fs (a folder or a dangling link is no
// file). Throws IoError when fs cannot tell (a stat that fails other than with ENOENT or
// ENOTDIR): a file that may well be there is never taken for a missing one.
bool FileExists(FileSystem& fs, const std::string& path);

// Opens path through fs as open(2) does, but only a regular file: anything else (a folder,
// a device, a FIFO, also at the end of a symbolic link) is closed again untouched and
// refused with EISDIR (a folder) or EACCES; with O_NOFOLLOW, a symbolic link at path too
// (EACCES). Never blocks on a FIFO. Returns -1 with errno
// set on failure. The status of the file opened goes to *status when given.
int OpenRegularFile(FileSystem& fs, const std::string& path, int flags, mode_t mode,
                    struct stat* status = nullptr);
