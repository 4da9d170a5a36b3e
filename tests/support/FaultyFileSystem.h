#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

// A file system for tests: passes every call to POSIX, except the ones it was told to fail.
// A test hands it to the code under test through a DataFolder. It fails
//  - the nth call of one kind (Fail), or only half-does the nth write (ShortenWrite);
//  - the nth call of any kind, that call only or that one and every later one (FailAnyCall).
// A failed call does nothing, except a close, which still releases the descriptor as
// close(2) does. fsync never syncs: tests run thousands of commands, and what it adds,
// durability, no test can see. A call inside a held folder counts as its path namesake
// (openat as an open, renameat2 as a rename). It can also act as another program would just
// before a chosen call (Before), and play a file system without renameat2's exchange
// (WithoutExchange).
class FaultyFileSystem : public FileSystem {
 public:
  // The kinds of calls; a positioned read or write counts as a read or a write.
  enum class Call {
    Open,
    Read,
    Write,
    Sync,
    Close,
    Rename,
    Unlink,
    ChangeMode,
    StatOpen,
    Truncate,
    Access,
    Stat,
    LinkStat,
    ReadLink,
    Flock,
    ListFolder,
  };

  // Makes the nth call (1-based, counted from now) of that kind fail with error.
  void Fail(Call call, int nth, int error) { faults_[call] = Fault{Count(call) + nth, error}; }

  // Runs action just before the nth call (counted from now) of that kind is made.
  void Before(Call call, int nth, std::function<void()> action) {
    before_[call] = Action{Count(call) + nth, std::move(action)};
  }

  // Runs action just before the nth call of any kind (counted from now) is made.
  void BeforeAnyCall(int nth, std::function<void()> action) {
    before_any_ = Action{calls_ + nth, std::move(action)};
  }

  // Makes every exchange and no-replace rename fail with EINVAL, as on a file system
  // without them.
  void WithoutExchange() { without_exchange_ = true; }

  // Makes the nth write (counted from now) write only half of what it was given, as a full
  // disk does.
  void ShortenWrite(int nth) { short_write_ = Count(Call::Write) + nth; }

  // Makes the nth call of any kind (counted from now) fail with error: that call only, or
  // that one and every later one.
  void FailAnyCall(int nth, int error, bool from_then_on) {
    any_ = AnyFault{calls_ + nth, error, from_then_on};
    hit_call_.clear();
  }
  // Whether the call FailAnyCall chose was reached, and what it was ("open", "pread", ...).
  bool Hit() const { return any_.at > 0 && calls_ >= any_.at; }
  const std::string& HitCall() const { return hit_call_; }

  // Forgets every fault and every count: from now on every call goes through.
  void Reset() {
    faults_.clear();
    before_.clear();
    before_any_ = {};
    counts_.clear();
    any_ = {};
    short_write_ = -1;
    calls_ = 0;
    hit_call_.clear();
  }

  // How many calls of that kind were made since the start or the last Reset.
  int Count(Call call) const {
    auto it = counts_.find(call);
    return it == counts_.end() ? 0 : it->second;
  }

  int Open(const std::string& path, int flags, mode_t mode) override {
    return Fails(Call::Open, "open") ? -1 : FileSystem::Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    return Fails(Call::Read, "read") ? -1 : FileSystem::Read(fd, buffer, size);
  }
  ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset) override {
    return Fails(Call::Read, "pread") ? -1 : FileSystem::ReadAt(fd, buffer, size, offset);
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    if (Fails(Call::Write, "write")) return -1;
    return FileSystem::Write(fd, buffer, Shortened(size));
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t size, off_t offset) override {
    if (Fails(Call::Write, "pwrite")) return -1;
    return FileSystem::WriteAt(fd, buffer, Shortened(size), offset);
  }
  int Sync(int) override { return Fails(Call::Sync, "fsync") ? -1 : 0; }
  int Close(int fd) override {
    bool fails = Fails(Call::Close, "close");
    int error = errno;
    int result = FileSystem::Close(fd);
    if (!fails) return result;
    errno = error;
    return -1;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Fails(Call::Rename, "rename") ? -1 : FileSystem::Rename(from, to);
  }
  int Unlink(const std::string& path) override {
    return Fails(Call::Unlink, "unlink") ? -1 : FileSystem::Unlink(path);
  }
  int OpenAt(int folder, const std::string& name, int flags, mode_t mode) override {
    return Fails(Call::Open, "openat") ? -1 : FileSystem::OpenAt(folder, name, flags, mode);
  }
  int LinkStatAt(int folder, const std::string& name, struct stat* info) override {
    return Fails(Call::LinkStat, "fstatat") ? -1 : FileSystem::LinkStatAt(folder, name, info);
  }
  int UnlinkAt(int folder, const std::string& name) override {
    return Fails(Call::Unlink, "unlinkat") ? -1 : FileSystem::UnlinkAt(folder, name);
  }
  int ExchangeAt(int folder, const std::string& a, const std::string& b) override {
    if (Fails(Call::Rename, "renameat2")) return -1;
    if (without_exchange_) return errno = EINVAL, -1;
    return FileSystem::ExchangeAt(folder, a, b);
  }
  int RenameNoReplaceAt(int folder, const std::string& from, const std::string& to) override {
    if (Fails(Call::Rename, "renameat2")) return -1;
    if (without_exchange_) return errno = EINVAL, -1;
    return FileSystem::RenameNoReplaceAt(folder, from, to);
  }
  int RenameAt(int folder, const std::string& from, const std::string& to) override {
    return Fails(Call::Rename, "renameat") ? -1 : FileSystem::RenameAt(folder, from, to);
  }
  int ChangeMode(int fd, mode_t mode) override {
    return Fails(Call::ChangeMode, "fchmod") ? -1 : FileSystem::ChangeMode(fd, mode);
  }
  int StatOpen(int fd, struct stat* info) override {
    return Fails(Call::StatOpen, "fstat") ? -1 : FileSystem::StatOpen(fd, info);
  }
  int Truncate(int fd, off_t size) override {
    return Fails(Call::Truncate, "ftruncate") ? -1 : FileSystem::Truncate(fd, size);
  }
  int Access(const std::string& path, int mode) override {
    return Fails(Call::Access, "access") ? -1 : FileSystem::Access(path, mode);
  }
  int Stat(const std::string& path, struct stat* info) override {
    return Fails(Call::Stat, "stat") ? -1 : FileSystem::Stat(path, info);
  }
  int LinkStat(const std::string& path, struct stat* info) override {
    return Fails(Call::LinkStat, "lstat") ? -1 : FileSystem::LinkStat(path, info);
  }
  bool ReadLink(const std::string& path, std::string* target) override {
    return !Fails(Call::ReadLink, "readlink") && FileSystem::ReadLink(path, target);
  }
  int Flock(int fd, int operation) override {
    return Fails(Call::Flock, "flock") ? -1 : FileSystem::Flock(fd, operation);
  }
  bool ListFolder(const std::string& path, std::vector<std::string>* names) override {
    return !Fails(Call::ListFolder, "opendir") && FileSystem::ListFolder(path, names);
  }

 private:
  struct Fault {
    int at;
    int error;
  };
  struct Action {
    int at = 0;
    std::function<void()> run;
  };
  struct AnyFault {
    int at = 0;
    int error = 0;
    bool from_then_on = false;
  };

  // Counts the call; true, with errno set, when it is to fail.
  bool Fails(Call call, const char* name) {
    int n = ++counts_[call];
    if (auto act = before_.find(call); act != before_.end() && act->second.at == n) {
      std::function<void()> run = std::move(act->second.run);
      before_.erase(act);
      run();
    }
    int any = ++calls_;
    if (before_any_.run && before_any_.at == any) std::exchange(before_any_.run, nullptr)();
    if (any == any_.at) hit_call_ = name;
    if (any_.at > 0 && (any == any_.at || (any_.from_then_on && any > any_.at))) {
      errno = any_.error;
      return true;
    }
    auto it = faults_.find(call);
    if (it == faults_.end() || it->second.at != n) return false;
    errno = it->second.error;
    return true;
  }

  size_t Shortened(size_t size) const {
    return Count(Call::Write) == short_write_ && size > 1 ? size / 2 : size;
  }

  std::map<Call, int> counts_;
  std::map<Call, Fault> faults_;
  std::map<Call, Action> before_;
  Action before_any_;
  bool without_exchange_ = false;
  AnyFault any_;
  int short_write_ = -1;
  int calls_ = 0;
  std::string hit_call_;
};
