#pragma once

#include <sys/types.h>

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

// Whether now is known: the same file, size and time, and, where known kept a hash, the same
// bytes.
bool SameSnapshot(FileSystem& fs, const std::string& path, const FileSnapshot& known,
                  const FileSnapshot& now);
