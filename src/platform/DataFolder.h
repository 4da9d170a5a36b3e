#pragma once

#include <string>

#include "FileSystem.h"

// The folder that holds one book's files (the entry files, the preferences, the lock), and
// the file system through which they are reached. Every store opens its file as
// folder.File(name); nothing depends on the process's working directory.
class DataFolder {
 public:
  // The folder at path ("." for the working directory), reached through fs.
  explicit DataFolder(std::string path, FileSystem& fs = PosixFiles());

  const std::string& Path() const { return path_; }
  // The path of the file name in the folder.
  std::string File(const std::string& name) const;
  FileSystem& Files() const { return *fs_; }

 private:
  std::string path_;
  FileSystem* fs_;
};
