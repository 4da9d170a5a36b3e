#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

// The POSIX file system of one folder on a machine whose power can be cut, as a disk that
// keeps only what was synced sees it: a file's data lasts from its fsync on, and a name made,
// renamed or removed in the folder from the folder's fsync on. CutPower puts the folder back
// to that state, and from then on every call fails with EIO, the machine being off. fsync
// itself syncs nothing: it notes what would have lasted. Only the folder's own files are
// followed; every other path goes straight to POSIX.
class PowerLossFileSystem : public FileSystem {
 public:
  explicit PowerLossFileSystem(std::string folder) : folder_(std::move(folder)) { Settle(); }

  // Takes everything now in the folder as on the disk, as it is after the machine ran idle
  // for a while, and counts calls from zero.
  void Settle() {
    std::map<std::string, int> present_names;
    std::vector<std::string> present;
    FileSystem::ListFolder(folder_, &present);
    for (const std::string& name : present) {
      struct stat info;
      if (::lstat(Path(name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
      // A file keeps what it is known by, so that a descriptor held open stays its own.
      auto known = names_.find(name);
      int id = known != names_.end() ? known->second : NewFile({}, 0);
      int fd = ::open(Path(name).c_str(), O_RDONLY);
      files_.at(id) = Kept{fd >= 0 ? Content(fd) : std::string(), info.st_mode & 07777};
      if (fd >= 0) ::close(fd);
      present_names[name] = id;
    }
    names_ = lasting_names_ = present_names;
    calls_ = 0;
    cut_after_ = -1;
    off_ = false;
  }

  // Cuts the power right after the nth call (1-based, counted since Settle) has been made.
  void CutPowerAfter(int nth) { cut_after_ = nth; }
  // Whether the power is off; the calls made since Settle.
  bool PowerIsOff() const { return off_; }
  int Calls() const { return calls_; }

  // Puts the folder as the disk kept it: the names the folder's last fsync saw, each with the
  // data its file's last fsync saw (none for a file never synced). Every later call fails.
  void CutPower() {
    if (off_) return;
    off_ = true;
    std::vector<std::string> present;
    FileSystem::ListFolder(folder_, &present);
    for (const std::string& name : present) {
      struct stat info;
      if (::lstat(Path(name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
        ::unlink(Path(name).c_str());
    }
    for (const auto& [name, id] : lasting_names_) {
      const Kept& file = files_.at(id);
      int fd = ::open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, file.mode);
      if (fd < 0) continue;
      for (size_t done = 0; done < file.lasting.size();) {
        ssize_t n = ::write(fd, file.lasting.data() + done, file.lasting.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      ::close(fd);
    }
  }

  int Open(const std::string& path, int flags, mode_t mode) override {
    if (Off()) return -1;
    int fd = FileSystem::Open(path, flags, mode);
    if (fd >= 0) {
      if (path == folder_) {
        open_[fd] = Folder;
      } else if (std::string name = NameOf(path); !name.empty()) {
        auto it = names_.find(name);
        // A file made by this open, or by someone past this file system, whose data is as
        // good as lost.
        if (it == names_.end()) it = names_.emplace(name, NewFile({}, mode & 07777)).first;
        open_[fd] = it->second;
      }
    }
    return After(fd);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    return Off() ? -1 : After(FileSystem::Read(fd, buffer, size));
  }
  ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset) override {
    return Off() ? -1 : After(FileSystem::ReadAt(fd, buffer, size, offset));
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    return Off() ? -1 : After(FileSystem::Write(fd, buffer, size));
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t size, off_t offset) override {
    return Off() ? -1 : After(FileSystem::WriteAt(fd, buffer, size, offset));
  }
  int Sync(int fd) override {
    if (Off()) return -1;
    auto it = open_.find(fd);
    if (it != open_.end() && it->second == Folder) {
      lasting_names_ = names_;
    } else if (it != open_.end()) {
      Kept& file = files_.at(it->second);
      // The descriptor may be open for writing only: the data is read through another.
      int reader = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY);
      file.lasting = reader >= 0 ? Content(reader) : std::string();
      if (reader >= 0) ::close(reader);
      struct stat info;
      if (::fstat(fd, &info) == 0) file.mode = info.st_mode & 07777;
    }
    return After(0);
  }
  int Close(int fd) override {
    // The descriptor is released even with the power off, as the process still holds it.
    open_.erase(fd);
    if (Off()) {
      FileSystem::Close(fd);
      errno = EIO;
      return -1;
    }
    return After(FileSystem::Close(fd));
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Off()) return -1;
    int result = FileSystem::Rename(from, to);
    std::string old_name = NameOf(from), new_name = NameOf(to);
    if (result == 0 && !old_name.empty() && !new_name.empty() && names_.count(old_name)) {
      int id = names_.at(old_name);
      names_.erase(old_name);
      names_[new_name] = id;
    }
    return After(result);
  }
  int Unlink(const std::string& path) override {
    if (Off()) return -1;
    int result = FileSystem::Unlink(path);
    if (result == 0) names_.erase(NameOf(path));
    return After(result);
  }
  // Inside the folder held open, a name is the folder's own name; in any other folder it is
  // none of its business.
  int OpenAt(int folder, const std::string& name, int flags, mode_t mode) override {
    if (Off()) return -1;
    int fd = FileSystem::OpenAt(folder, name, flags, mode);
    if (fd >= 0 && InFolder(folder)) {
      auto it = names_.find(name);
      if (it == names_.end()) it = names_.emplace(name, NewFile({}, mode & 07777)).first;
      open_[fd] = it->second;
    }
    return After(fd);
  }
  int LinkStatAt(int folder, const std::string& name, struct stat* info) override {
    return Off() ? -1 : After(FileSystem::LinkStatAt(folder, name, info));
  }
  int UnlinkAt(int folder, const std::string& name) override {
    if (Off()) return -1;
    int result = FileSystem::UnlinkAt(folder, name);
    if (result == 0 && InFolder(folder)) names_.erase(name);
    return After(result);
  }
  int ExchangeAt(int folder, const std::string& a, const std::string& b) override {
    if (Off()) return -1;
    int result = FileSystem::ExchangeAt(folder, a, b);
    if (result == 0 && InFolder(folder)) {
      auto at_a = names_.find(a), at_b = names_.find(b);
      std::optional<int> id_a, id_b;
      if (at_a != names_.end()) id_a = at_a->second;
      if (at_b != names_.end()) id_b = at_b->second;
      names_.erase(a);
      names_.erase(b);
      if (id_a) names_[b] = *id_a;
      if (id_b) names_[a] = *id_b;
    }
    return After(result);
  }
  int RenameNoReplaceAt(int folder, const std::string& from, const std::string& to) override {
    if (Off()) return -1;
    int result = FileSystem::RenameNoReplaceAt(folder, from, to);
    if (result == 0 && InFolder(folder)) Renamed(from, to);
    return After(result);
  }
  int RenameAt(int folder, const std::string& from, const std::string& to) override {
    if (Off()) return -1;
    int result = FileSystem::RenameAt(folder, from, to);
    if (result == 0 && InFolder(folder)) Renamed(from, to);
    return After(result);
  }
  int ChangeMode(int fd, mode_t mode) override {
    return Off() ? -1 : After(FileSystem::ChangeMode(fd, mode));
  }
  int StatOpen(int fd, struct stat* info) override {
    return Off() ? -1 : After(FileSystem::StatOpen(fd, info));
  }
  int Truncate(int fd, off_t size) override {
    return Off() ? -1 : After(FileSystem::Truncate(fd, size));
  }
  int Access(const std::string& path, int mode) override {
    return Off() ? -1 : After(FileSystem::Access(path, mode));
  }
  int Stat(const std::string& path, struct stat* info) override {
    return Off() ? -1 : After(FileSystem::Stat(path, info));
  }
  int LinkStat(const std::string& path, struct stat* info) override {
    return Off() ? -1 : After(FileSystem::LinkStat(path, info));
  }
  bool ReadLink(const std::string& path, std::string* target) override {
    return !Off() && After(FileSystem::ReadLink(path, target));
  }
  int Flock(int fd, int operation) override {
    return Off() ? -1 : After(FileSystem::Flock(fd, operation));
  }
  bool ListFolder(const std::string& path, std::vector<std::string>* names) override {
    return !Off() && After(FileSystem::ListFolder(path, names));
  }

 private:
  // A file as the disk keeps it, whatever names it goes by.
  struct Kept {
    std::string lasting;
    mode_t mode;
  };
  static constexpr int Folder = -1;

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  bool InFolder(int fd) const {
    auto it = open_.find(fd);
    return it != open_.end() && it->second == Folder;
  }
  void Renamed(const std::string& from, const std::string& to) {
    auto it = names_.find(from);
    if (it == names_.end()) return;
    int id = it->second;
    names_.erase(it);
    names_[to] = id;
  }
  // The name of path inside the folder; empty for any other path.
  std::string NameOf(const std::string& path) const {
    if (path.size() <= folder_.size() + 1 || !path.starts_with(folder_ + "/")) return {};
    std::string name = path.substr(folder_.size() + 1);
    return name.find('/') == std::string::npos ? name : std::string();
  }
  int NewFile(std::string lasting, mode_t mode) {
    files_[next_id_] = Kept{std::move(lasting), mode};
    return next_id_++;
  }
  static std::string Content(int fd) {
    std::string bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
      ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
      if (n <= 0) return bytes;
      bytes.append(buffer, static_cast<size_t>(n));
      at += n;
    }
  }

  // True, with errno set, when the power is off and the call does nothing.
  bool Off() {
    if (off_) errno = EIO;
    return off_;
  }
  // Counts the call just made, cutting the power after the chosen one; passes its result on
  // with errno as the call left it.
  template <class Result>
  Result After(Result result) {
    int error = errno;
    if (++calls_ == cut_after_) CutPower();
    errno = error;
    return result;
  }

  std::string folder_;
  std::map<int, Kept> files_;
  std::map<std::string, int> names_, lasting_names_;
  std::map<int, int> open_;
  int next_id_ = 0;
  int calls_ = 0;
  int cut_after_ = -1;
  bool off_ = false;
};
