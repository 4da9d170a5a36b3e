#pragma once

#include <string>

#include "FileSystem.h"

// A folder held open by its descriptor: names made, exchanged or removed through it stay in
// that folder, whatever happens to its path or to links on the way to it meanwhile.
class OpenFolder {
 public:
  // Opens the folder at path through fs; throws IoError when it cannot be opened.
  OpenFolder(FileSystem& fs, std::string path);
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  FileSystem& Files() const { return fs_; }
  int Fd() const { return fd_; }
  // The path it was opened by, for messages.
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const;

 private:
  FileSystem& fs_;
  std::string path_;
  int fd_;
};
