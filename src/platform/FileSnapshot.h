#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "FileSystem.h"

// One version of a file as the file system tells it: which file it is (device and inode), its
// size and the time of its last change, to the nanosecond. A file changed again within the time
// stamp's granularity keeps that time and may keep its size, so a version seen while that young
// also keeps a hash of its bytes, which tells the two apart.
struct FileSnapshot {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  std::optional<std::uint64_t> content;
};

// A hash of a file's bytes, given in pieces of any size: eight bytes at a time, so that
// hashing a large book costs little beside reading it. No accident makes two versions of a
// text file collide; it is no defence against someone who wants them to.
class ContentHash {
 public:
  void Add(const char* data, std::size_t size);
  std::uint64_t Value() const;

 private:
  // Four words at a time, one to each lane, so that the lanes' multiplications overlap.
  static constexpr std::size_t Block = 32;
  void MixBlock(const unsigned char* block);

  std::uint64_t lanes_[4] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull,
                             0x082efa98ec4e6c89ull};
  std::uint64_t length_ = 0;
  unsigned char tail_[Block] = {};
  std::size_t tail_size_ = 0;
};

// How long after a change a file's time stamp may still come out the same for another change:
// a FAT folder counts in two-second steps, some network and user-space file systems in seconds.
inline constexpr int TimeStampGranularitySeconds = 2;

// The version of the regular file at path (a symbolic link followed) now, its bytes hashed when
// it changed less than TimeStampGranularitySeconds ago; nothing when there is no file at path.
// Throws IoError when that cannot be told (the file cannot be opened or read, or is no regular
// file).
std::optional<FileSnapshot> CurrentSnapshot(FileSystem& fs, const std::string& path);

// The same from stat(2) alone, without a hash: for a file only this program writes.
std::optional<FileSnapshot> StatSnapshot(FileSystem& fs, const std::string& path);

// The version that status tells, without a hash.
FileSnapshot StatusSnapshot(const struct stat& status);

// The snapshot of a file that this program has just written with bytes of hash content, from
// the status of its descriptor once the last byte was synced: the hash is kept as
// CurrentSnapshot would keep it, without reading the file back. A rename keeps all of it.
FileSnapshot WrittenSnapshot(const struct stat& status, std::uint64_t content);

// Whether another change to the file would now give it another time stamp than snapshot's:
// once a check taken after that has found the same bytes, the hash is no longer needed.
bool TimeStampSettled(const FileSnapshot& snapshot);

// Whether a and b are the same file with the same size and time stamp; their bytes unread.
bool SameFileAndTime(const FileSnapshot& a, const FileSnapshot& b);

// Whether now is known: the same file, size and time, and, where known kept a hash, the same
// bytes.
bool SameSnapshot(FileSystem& fs, const std::string& path, const FileSnapshot& known,
                  const FileSnapshot& now);
