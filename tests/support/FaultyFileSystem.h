#pragma once

#include <cerrno>
#include <map>

#include "platform/FileSystem.h"

// A file system that passes every call to POSIX but fails the Nth call of a chosen kind
// with a chosen errno. Installed for its lifetime.
class FaultyFileSystem : public FileSystem {
 public:
  enum class Call { Open, Read, Write, Sync, Rename };

  FaultyFileSystem() { SetFileSystem(this); }
  ~FaultyFileSystem() override { SetFileSystem(nullptr); }

  // Makes the nth call (1-based, counted from now) of that kind fail with error.
  void Fail(Call call, int nth, int error) { faults_[call] = Fault{count_[call] + nth, error}; }

  // A write that writes only half of what it was given, as a full disk does.
  void ShortenWrite(int nth) { short_write_ = count_[Call::Write] + nth; }

  int Count(Call call) const {
    auto it = count_.find(call);
    return it == count_.end() ? 0 : it->second;
  }

  int Open(const std::string& path, int flags, mode_t mode) override {
    return Hit(Call::Open) ? -1 : FileSystem::Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    return Hit(Call::Read) ? -1 : FileSystem::Read(fd, buffer, size);
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    if (Hit(Call::Write)) return -1;
    if (count_[Call::Write] == short_write_ && size > 1) size /= 2;
    return FileSystem::Write(fd, buffer, size);
  }
  ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset) override {
    return Hit(Call::Read) ? -1 : FileSystem::ReadAt(fd, buffer, size, offset);
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t size, off_t offset) override {
    if (Hit(Call::Write)) return -1;
    if (count_[Call::Write] == short_write_ && size > 1) size /= 2;
    return FileSystem::WriteAt(fd, buffer, size, offset);
  }
  int Sync(int fd) override { return Hit(Call::Sync) ? -1 : FileSystem::Sync(fd); }
  int Rename(const std::string& from, const std::string& to) override {
    return Hit(Call::Rename) ? -1 : FileSystem::Rename(from, to);
  }

 private:
  struct Fault {
    int at;
    int error;
  };

  bool Hit(Call call) {
    int n = ++count_[call];
    auto it = faults_.find(call);
    if (it == faults_.end() || it->second.at != n) return false;
    errno = it->second.error;
    return true;
  }

  std::map<Call, int> count_;
  std::map<Call, Fault> faults_;
  int short_write_ = -1;
};
