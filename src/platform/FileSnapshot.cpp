/*
 * Records which file sits at a path and when it changed: device, inode, size and modification
 * time. While that time is too recent to rule out a second change within the same stamp, it also
 * records a 64-bit hash of the bytes. Snapshots come from CurrentSnapshot, StatSnapshot or
 * WrittenSnapshot; SameSnapshot compares a remembered one with a fresh one and hashes the file
 * only when the remembered one has a hash. ContentHash is a streaming hash kept in four lanes, fed
 * in blocks.
 */
#include "FileSnapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "IoError.h"

namespace {

bool Missing(int error) {
  // ENOTDIR, where a path component is not a directory, also means the file is not there.
  return error == ENOENT || error == ENOTDIR;
}

// Whether a change at modified could still be followed by another with the same time stamp.
bool Young(const timespec& modified) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // A time stamp ahead of the clock is as good as young: the clock may have been set back.
  return modified.tv_sec > now.tv_sec - TimeStampGranularitySeconds;
}

// Reads from the descriptor's current offset to end of file and retries reads cut short by EINTR;
// other read errors throw.
std::uint64_t HashRest(FileSystem& fs, int fd, const std::string& path) {
  ContentHash hash;
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = fs.Read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowFileError("read", path, errno);
    if (got == 0) return hash.Value();
    hash.Add(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

namespace {

std::uint64_t Mixed(std::uint64_t state, std::uint64_t word) {
  state = (state ^ word) * 0xbf58476d1ce4e5b9ull;
  return state ^ (state >> 31);
}

}  // namespace

// Reads four 8-byte words, 32 bytes in all, one into each lane.
void ContentHash::MixBlock(const unsigned char* block) {
  for (std::size_t lane = 0; lane < 4; ++lane) {
    std::uint64_t word;
    std::memcpy(&word, block + lane * 8, sizeof word);
    lanes_[lane] = Mixed(lanes_[lane], word);
  }
}

void ContentHash::Add(const char* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  length_ += size;
  std::size_t at = 0;
  if (tail_size_ > 0) {
    // Tops up a partial block first: only Block minus tail_size_ bytes are taken, and if that
    // still leaves the block short, the call ends there.
    std::size_t taken = std::min(Block - tail_size_, size);
    std::memcpy(tail_ + tail_size_, bytes, taken);
    tail_size_ += taken;
    at = taken;
    if (tail_size_ < Block) return;
    MixBlock(tail_);
    tail_size_ = 0;
  }
  for (; at + Block <= size; at += Block) MixBlock(bytes + at);
  // Whatever is short of a full block waits in tail_ for the next Add or for Value.
  std::memcpy(tail_, bytes + at, size - at);
  tail_size_ = size - at;
}

std::uint64_t ContentHash::Value() const {
  // The tail is zero-padded and mixed into a copy, so Value leaves the hash unchanged and Add may
  // continue. The length mixed in keeps "abc" and "abc" plus a zero byte apart despite the
  // padding.
  unsigned char last[Block] = {};
  std::memcpy(last, tail_, tail_size_);
  ContentHash end = *this;
  end.MixBlock(last);
  std::uint64_t value = Mixed(0, length_);
  for (std::uint64_t lane : end.lanes_) value = Mixed(value, lane);
  return value;
}

std::optional<FileSnapshot> CurrentSnapshot(FileSystem& fs, const std::string& path) {
  struct stat info {};
  int fd = OpenRegularFile(fs, path, O_RDONLY | O_CLOEXEC, 0, &info);
  if (fd < 0) {
    if (Missing(errno)) return std::nullopt;
    ThrowFileError("open", path, errno);
  }
  FileSnapshot version = StatusSnapshot(info);
  try {
    // Only a young file is hashed; an older one is told apart by its stamp alone. The descriptor
    // is closed before any error is rethrown.
    if (Young(version.modified)) version.content = HashRest(fs, fd, path);
  } catch (...) {
    fs.Close(fd);
    throw;
  }
  fs.Close(fd);
  return version;
}

std::optional<FileSnapshot> StatSnapshot(FileSystem& fs, const std::string& path) {
  struct stat info {};
  // Metadata only: a StatSnapshot never carries a hash, even when young.
  if (fs.Stat(path, &info) != 0) {
    if (Missing(errno)) return std::nullopt;
    ThrowFileError("stat", path, errno);
  }
  return StatusSnapshot(info);
}

bool SameFileAndTime(const FileSnapshot& a, const FileSnapshot& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

bool SameSnapshot(FileSystem& fs, const std::string& path, const FileSnapshot& known,
                  const FileSnapshot& now) {
  if (!SameFileAndTime(known, now)) return false;
  // A remembered snapshot without a hash is matched on metadata alone.
  if (!known.content) return true;
  // Taken while the file was young: only its bytes can tell a later change in the same tick.
  std::optional<std::uint64_t> content = now.content;
  if (!content) {
    struct stat info {};
    int fd = OpenRegularFile(fs, path, O_RDONLY | O_CLOEXEC, 0, &info);
    // A file that cannot be opened any more counts as changed.
    if (fd < 0) return false;
    try {
      content = HashRest(fs, fd, path);
    } catch (...) {
      fs.Close(fd);
      throw;
    }
    fs.Close(fd);
  }
  return *content == *known.content;
}

FileSnapshot WrittenSnapshot(const struct stat& status, std::uint64_t content) {
  FileSnapshot snapshot = StatusSnapshot(status);
  // The writer passes the hash of what it wrote, kept only while the stamp is young, just as a
  // read would have hashed it.
  if (Young(snapshot.modified)) snapshot.content = content;
  return snapshot;
}

bool TimeStampSettled(const FileSnapshot& snapshot) {
  return !Young(snapshot.modified);
}

FileSnapshot StatusSnapshot(const struct stat& info) {
  FileSnapshot version;
  version.device = info.st_dev;
  version.inode = info.st_ino;
  version.size = info.st_size;
  version.modified = info.st_mtim;
  return version;
}
