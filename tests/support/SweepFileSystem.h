#pragma once

#include <cerrno>
#include <string>

#include "platform/FileSystem.h"

// A file system that fails the nth call through it, of any kind, with error: that call only,
// or that call and every later one. Installed for its lifetime, then the one before it is
// back. A failed call does nothing; fsync never syncs.
class SweepFileSystem : public FileSystem {
 public:
  SweepFileSystem(int nth, int error, bool from_then_on)
      : nth_(nth), error_(error), from_then_on_(from_then_on), previous_(&Files()) {
    SetFileSystem(this);
  }
  // One that never fails: the quick file system around a sweep.
  SweepFileSystem() : SweepFileSystem(0, 0, false) {}
  ~SweepFileSystem() override { SetFileSystem(previous_); }

  // Whether the nth call was reached.
  bool Hit() const { return nth_ > 0 && calls_ >= nth_; }
  // The kind of the nth call, once reached.
  const std::string& HitCall() const { return hit_call_; }

  int Open(const std::string& path, int flags, mode_t mode) override {
    return Fails("open") ? -1 : FileSystem::Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    return Fails("read") ? -1 : FileSystem::Read(fd, buffer, size);
  }
  ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset) override {
    return Fails("pread") ? -1 : FileSystem::ReadAt(fd, buffer, size, offset);
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    return Fails("write") ? -1 : FileSystem::Write(fd, buffer, size);
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t size, off_t offset) override {
    return Fails("pwrite") ? -1 : FileSystem::WriteAt(fd, buffer, size, offset);
  }
  // The sweep runs thousands of commands; what fsync adds, durability, no test can see.
  int Sync(int) override { return Fails("fsync") ? -1 : 0; }
  int Close(int fd) override {
    // A failed close still releases the descriptor, as close(2) does.
    bool fails = Fails("close");
    int result = FileSystem::Close(fd);
    if (!fails) return result;
    errno = error_;
    return -1;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Fails("rename") ? -1 : FileSystem::Rename(from, to);
  }
  int Unlink(const std::string& path) override {
    return Fails("unlink") ? -1 : FileSystem::Unlink(path);
  }
  int ChangeMode(int fd, mode_t mode) override {
    return Fails("fchmod") ? -1 : FileSystem::ChangeMode(fd, mode);
  }
  int StatOpen(int fd, struct stat* info) override {
    return Fails("fstat") ? -1 : FileSystem::StatOpen(fd, info);
  }
  int Truncate(int fd, off_t size) override {
    return Fails("ftruncate") ? -1 : FileSystem::Truncate(fd, size);
  }
  int Access(const std::string& path, int mode) override {
    return Fails("access") ? -1 : FileSystem::Access(path, mode);
  }
  int Stat(const std::string& path, struct stat* info) override {
    return Fails("stat") ? -1 : FileSystem::Stat(path, info);
  }
  int LinkStat(const std::string& path, struct stat* info) override {
    return Fails("lstat") ? -1 : FileSystem::LinkStat(path, info);
  }
  bool ReadLink(const std::string& path, std::string* target) override {
    return !Fails("readlink") && FileSystem::ReadLink(path, target);
  }

 private:
  bool Fails(const char* call) {
    if (nth_ == 0) return false;
    int n = ++calls_;
    if (n == nth_) hit_call_ = call;
    if (n != nth_ && !(from_then_on_ && n > nth_)) return false;
    errno = error_;
    return true;
  }

  int nth_, error_;
  bool from_then_on_;
  FileSystem* previous_;
  int calls_ = 0;
  std::string hit_call_;
};
