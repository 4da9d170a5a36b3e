#include "FileSnapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "IoError.h"

namespace {

bool Missing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

FileSnapshot FromStat(const struct stat& info) {
  FileSnapshot version;
  version.device = info.st_dev;
  version.inode = info.st_ino;
  version.size = info.st_size;
  version.modified = info.st_mtim;
  return version;
}

// Whether a change at modified could still be followed by another with the same time stamp.
bool Young(const timespec& modified) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // A time stamp ahead of the clock is as good as young: the clock may have been set back.
  return modified.tv_sec > now.tv_sec - TimeStampGranularitySeconds;
}

// FNV-1a over the file's bytes: cheap, and no accident makes two versions of a text file
// collide.
std::uint64_t HashRest(FileSystem& fs, int fd, const std::string& path) {
  std::uint64_t hash = 14695981039346656037ull;
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = fs.Read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowFileError("read", path, errno);
    if (got == 0) return hash;
    for (ssize_t i = 0; i < got; ++i) {
      hash ^= static_cast<unsigned char>(buffer[i]);
      hash *= 1099511628211ull;
    }
  }
}

}  // namespace

std::optional<FileSnapshot> CurrentSnapshot(FileSystem& fs, const std::string& path) {
  struct stat info {};
  int fd = OpenRegularFile(fs, path, O_RDONLY | O_CLOEXEC, 0, &info);
  if (fd < 0) {
    if (Missing(errno)) return std::nullopt;
    ThrowFileError("open", path, errno);
  }
  FileSnapshot version = FromStat(info);
  try {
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
  if (fs.Stat(path, &info) != 0) {
    if (Missing(errno)) return std::nullopt;
    ThrowFileError("stat", path, errno);
  }
  return FromStat(info);
}

bool SameSnapshot(FileSystem& fs, const std::string& path, const FileSnapshot& known,
                  const FileSnapshot& now) {
  if (known.device != now.device || known.inode != now.inode || known.size != now.size ||
      known.modified.tv_sec != now.modified.tv_sec ||
      known.modified.tv_nsec != now.modified.tv_nsec)
    return false;
  if (!known.content) return true;
  // Taken while the file was young: only its bytes can tell a later change in the same tick.
  std::optional<std::uint64_t> content = now.content;
  if (!content) {
    struct stat info {};
    int fd = OpenRegularFile(fs, path, O_RDONLY | O_CLOEXEC, 0, &info);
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
