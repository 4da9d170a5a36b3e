#include "TextFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
  int fd = OpenRegularFile(fs_, path, O_RDONLY | O_NOFOLLOW, 0, &info);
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
  if (!temporary_.empty()) fs_.UnlinkAt(folder_->Fd(), temporary_);
}

void TextFileWriter::Rewrite(const std::string& path) {
  try {
    own_folder_ = std::make_unique<OpenFolder>(fs_, FolderOf(path));
  } catch (const IoError& e) {
    ThrowFileError(e.Operation(), path, e.Errno());
  }
  Rewrite(*own_folder_, BaseNameOf(path));
}

// Every failure of the writer names the file it was to replace: the temporary file is a
// detail of how, which the user never meets.
void TextFileWriter::Rewrite(const OpenFolder& folder, const std::string& name) {
  folder_ = &folder;
  name_ = name;
  target_ = folder.File(name);
  const int at = folder.Fd();
  struct stat old;
  bool replacing = fs_.LinkStatAt(at, name, &old) == 0;
  if (!replacing && errno != ENOENT) ThrowFileError("stat", target_, errno);
  // Only a regular file is replaced: never a device, a FIFO, a folder or a link put in its
  // place.
  if (replacing && !S_ISREG(old.st_mode))
    ThrowFileError("replace", target_, S_ISDIR(old.st_mode) ? EISDIR : EACCES);
  if (replacing && fs_.Access(target_, W_OK) != 0) ThrowFileError("access", target_, errno);

  std::string stem = "." + name + ".new-" + std::to_string(::getpid()) + "-";
  // A file made anew takes the model's bits; a replaced one keeps its own, set below.
  mode_t mode = replacing ? 0600 : NewFileMode(fs_, target_);
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    std::string candidate = stem + std::to_string(attempt);
    fd = fs_.OpenAt(at, candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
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

bool TextFileWriter::Close(const std::function<bool()>& may_replace, const ExpectOld& expect_old) {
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
  if (!Replace(expect_old)) return false;
  temporary_.clear();
  // The new file is already in place under its name; a folder that cannot be synced (some
  // file systems refuse) leaves nothing to report.
  fs_.Sync(folder_->Fd());
  return true;
}

std::optional<FileSnapshot> TextFileWriter::VersionAt(const std::string& name) {
  struct stat info;
  if (fs_.LinkStatAt(folder_->Fd(), name, &info) == 0) return StatusSnapshot(info);
  if (errno == ENOENT) return std::nullopt;
  ThrowFileError("stat", target_, errno);
}

namespace {

bool Unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Said once a run, on the first file system found without the exchange.
void NoteNoExchange(const std::string& target) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr,
               "snipcard: the file system of %s cannot exchange two files in one step; "
               "each save looks at the old file just before it renames the new one over it\n",
               target.c_str());
}

}  // namespace

bool TextFileWriter::Replace(const ExpectOld& expect_old) {
  const int at = folder_->Fd();
  if (!expect_old) {
    if (fs_.RenameAt(at, temporary_, name_) != 0) ThrowFileError("rename", target_, errno);
    return true;
  }
  // Looked at first as ever: a version that has already arrived is never moved at all.
  const std::optional<FileSnapshot> before = VersionAt(name_);
  if (!expect_old(before)) return false;
  if (before && fs_.ExchangeAt(at, temporary_, name_) == 0) {
    // The old file is at the temporary name now, and comes back unless it is the one looked
    // at just before. Should it not let itself be looked at, that look decides.
    std::optional<FileSnapshot> out;
    try {
      out = VersionAt(temporary_);
    } catch (const IoError&) {
      out = before;
    }
    if (expect_old(out)) {
      // The new file is in place: an old one left behind goes at the next start.
      fs_.UnlinkAt(at, temporary_);
      return true;
    }
    // Should the trade back fail, the other version stays under the temporary name, never
    // removed by this writer.
    if (fs_.ExchangeAt(at, temporary_, name_) != 0) {
      int failure = errno;
      temporary_.clear();
      ThrowFileError("rename", target_, failure);
    }
    return false;
  }
  // The file looked at is gone since: another program's doing.
  if (before && errno == ENOENT) return false;
  if (!before) {
    // Nothing to exchange with: the new file takes the name only while it stays free.
    if (fs_.RenameNoReplaceAt(at, temporary_, name_) == 0) return true;
    if (errno == EEXIST) return false;
  }
  if (!Unsupported(errno)) ThrowFileError("rename", target_, errno);
  NoteNoExchange(target_);
  checked_without_exchange_ = true;
  // The look just before decides, as it must where no exchange closes the moment between.
  if (fs_.RenameAt(at, temporary_, name_) != 0) ThrowFileError("rename", target_, errno);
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
