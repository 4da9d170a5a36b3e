/*
 * Holds a folder open by its descriptor for the object's whole life and joins names onto the path
 * it was opened by.
 */
#include "OpenFolder.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "IoError.h"

OpenFolder::OpenFolder(FileSystem& fs, std::string path)
    : fs_(fs), path_(std::move(path)), fd_(fs_.Open(path_, O_RDONLY | O_DIRECTORY, 0)) {
  if (fd_ < 0) ThrowFileError("open", path_, errno);
}

OpenFolder::~OpenFolder() {
  fs_.Close(fd_);
}

std::string OpenFolder::File(const std::string& name) const {
  // "." gives the bare name, and a trailing slash is not doubled.
  if (path_ == ".") return name;
  return path_.back() == '/' ? path_ + name : path_ + '/' + name;
}
