#include "TextFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FileSystem.h"
#include "IoError.h"

namespace {

constexpr std::size_t ReadChunk = 1 << 16;
constexpr std::size_t WriteBufferSize = 1 << 20;
// The buffer is reserved at once, as large as the old file up to WriteBufferSize, with room
// for the line that takes it past that: one block of one size, which the C library serves
// from its heap from the second rewrite on, instead of a block grown by doubling that is
// mapped and touched anew at every rewrite; a small file's stays small.
constexpr std::size_t WriteBufferSlack = 1 << 10;
constexpr char EndOfFileMark = 26;
constexpr int MaxLinkDepth = 40;

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(FileSystem& fs, const std::string& folder) {
  // The new file is already in place under its name; a folder that cannot be opened or
  // synced (some file systems refuse) leaves nothing to report.
  int fd = fs.Open(folder, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return;
  fs.Sync(fd);
  fs.Close(fd);
}

}  // namespace

std::string ResolveLinks(FileSystem& fs, const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < MaxLinkDepth; ++depth) {
    struct stat info;
    if (fs.LinkStat(current, &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target;
    if (!fs.ReadLink(current, &target)) ThrowFileError("readlink", current, errno);
    current = (!target.empty() && target[0] == '/') ? target : FolderOf(current) + "/" + target;
  }
  ThrowFileError("readlink", path, ELOOP);
}

mode_t NewFileMode(FileSystem& fs, const std::string& path) {
  const std::string folder = FolderOf(path);
  for (const char* name : ModeModelNames) {
    struct stat model;
    if (fs.Stat(folder + "/" + name, &model) == 0 && S_ISREG(model.st_mode))
      return model.st_mode & 0777;
  }
  return 0666;
}

TextFileReader::~TextFileReader() {
  if (fd_ >= 0) fs_.Close(fd_);
}

void TextFileReader::Open(const std::string& path) {
  struct stat info;
  int fd = OpenRegularFile(fs_, path, O_RDONLY, 0, &info);
  if (fd < 0) ThrowFileError("open", path, errno);
  path_ = path;
  fd_ = fd;
  size_ = info.st_size;
  buffer_.resize(ReadChunk);
  position_ = length_ = 0;
  ended_ = false;
}

bool TextFileReader::Fill() {
  if (position_ < length_) return true;
  if (ended_) return false;
  ssize_t n = fs_.Read(fd_, buffer_.data(), buffer_.size());
  if (n < 0) ThrowFileError("read", path_, errno);
  position_ = 0;
  length_ = static_cast<std::size_t>(n);
  // Character 26 ends the file: what follows it is never read.
  if (const void* mark = std::memchr(buffer_.data(), EndOfFileMark, length_)) {
    length_ = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.data());
    ended_ = true;
  }
  if (n == 0) ended_ = true;
  return position_ < length_;
}

std::string TextFileReader::ReadLine() {
  std::string line;
  ReadLine(line);
  return line;
}

void TextFileReader::ReadLine(std::string& line) {
  line.clear();
  while (Fill()) {
    const char* begin = buffer_.data() + position_;
    std::size_t left = length_ - position_;
    const void* cr = std::memchr(begin, '\r', left);
    if (!cr) {
      line.append(begin, left);
      position_ = length_;
      continue;
    }
    std::size_t taken = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
    line.append(begin, taken);
    position_ += taken + 1;
    if (Fill() && buffer_[position_] == '\n') ++position_;
    break;
  }
}

std::string_view TextFileReader::NextLine() {
  if (!Fill()) return {};
  const char* begin = buffer_.data() + position_;
  std::size_t left = length_ - position_;
  const void* cr = std::memchr(begin, '\r', left);
  std::size_t taken = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : left;
  // Whether an LF follows the CR can be seen without refilling the buffer, which would
  // overwrite the line, only when the CR is not its last character.
  if (taken + 1 >= left) {
    ReadLine(spill_);
    return spill_;
  }
  position_ += taken + 1;
  if (buffer_[position_] == '\n') ++position_;
  return {begin, taken};
}

void TextFileReader::Close() {
  int fd = fd_;
  fd_ = -1;
  if (fs_.Close(fd) < 0) ThrowFileError("close", path_, errno);
}

TextFileWriter::~TextFileWriter() {
  if (fd_ >= 0) fs_.Close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) fs_.Unlink(temporary_);
}

// Every failure of the writer names the file it was to replace: the temporary file is a
// detail of how, which the user never meets.
void TextFileWriter::Rewrite(const std::string& path) {
  target_ = ResolveLinks(fs_, path);
  struct stat old;
  bool replacing = fs_.Stat(target_, &old) == 0;
  // Only a regular file is replaced: never a device, a FIFO or a folder put in its place.
  if (replacing && !S_ISREG(old.st_mode))
    ThrowFileError("replace", target_, S_ISDIR(old.st_mode) ? EISDIR : EACCES);
  if (replacing && fs_.Access(target_, W_OK) != 0) ThrowFileError("access", target_, errno);

  std::string stem =
      FolderOf(target_) + "/." + BaseNameOf(target_) + ".new-" + std::to_string(::getpid()) + "-";
  // A file made anew takes the model's bits; a replaced one keeps its own, set below.
  mode_t mode = replacing ? 0600 : NewFileMode(fs_, path);
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    std::string candidate = stem + std::to_string(attempt);
    fd = fs_.Open(candidate, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd >= 0)
      temporary_ = candidate;
    else if (errno != EEXIST || attempt > 100)
      ThrowFileError("open", target_, errno);
  }
  fd_ = fd;
  if (replacing && fs_.ChangeMode(fd_, old.st_mode & 07777) != 0)
    ThrowFileError("fchmod", target_, errno);
  buffer_.clear();
  std::size_t expected = replacing ? static_cast<std::size_t>(old.st_size) : 0;
  buffer_.reserve(std::min(expected, WriteBufferSize) + WriteBufferSlack);
}

void TextFileWriter::WriteLine(std::string_view line) {
  WriteLine(line, {});
}

void TextFileWriter::WriteLine(std::string_view head, std::string_view rest) {
  buffer_.append(head);
  buffer_.append(rest);
  buffer_.append("\r\n");
  if (buffer_.size() >= WriteBufferSize) Flush();
}

void TextFileWriter::Flush() {
  hash_.Add(buffer_.data(), buffer_.size());
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = fs_.Write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) ThrowFileError("write", target_, errno);
    if (n == 0) ThrowFileError("write", target_, 0);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

bool TextFileWriter::Close(const std::function<bool()>& may_replace) {
  Flush();
  int fd = fd_;
  fd_ = -1;
  int error = 0;
  const char* failed = "fsync";
  struct stat status {};
  if (fs_.Sync(fd) != 0) error = errno;
  if (error == 0 && fs_.StatOpen(fd, &status) != 0) {
    error = errno;
    failed = "fstat";
  }
  if (fs_.Close(fd) != 0 && error == 0) {
    error = errno;
    failed = "close";
  }
  if (error != 0) ThrowFileError(failed, target_, error);
  written_ = WrittenSnapshot(status, hash_.Value());
  // The new file goes with the writer.
  if (may_replace && !may_replace()) return false;
  if (fs_.Rename(temporary_, target_) != 0) ThrowFileError("rename", target_, errno);
  temporary_.clear();
  SyncFolder(fs_, FolderOf(target_));
  return true;
}

int RemoveStaleReplacements(const DataFolder& folder, const std::vector<std::string>& names) {
  FileSystem& fs = folder.Files();
  std::vector<std::string> present;
  if (!fs.ListFolder(folder.Path(), &present)) return 0;
  int removed = 0;
  for (const std::string& name : present) {
    bool stale = false;
    for (const std::string& target : names) {
      std::string prefix = "." + target + ".new-";
      stale = stale || (name.size() > prefix.size() && name.starts_with(prefix) &&
                        name.find_first_not_of("0123456789-", prefix.size()) == std::string::npos);
    }
    struct stat info;
    std::string path = folder.File(name);
    // Only files the writer made: never a folder or a link of the same name.
    if (stale && fs.LinkStat(path, &info) == 0 && S_ISREG(info.st_mode) && fs.Unlink(path) == 0)
      ++removed;
  }
  return removed;
}
