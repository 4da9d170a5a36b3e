#pragma once

#include <string>

// A fresh temporary folder for the lifetime of the object, then removed with everything in
// it. The working directory is left alone: tests name their files through File().
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The folder's absolute path.
  const std::string& Path() const { return path_; }
  // The path of the file name in the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The whole content of the file at path as bytes; empty when it cannot be read.
std::string FileBytes(const std::string& path);

// Writes bytes as the whole content of the file at path.
void PutFile(const std::string& path, const std::string& bytes);

// True when something exists at path, whatever it is (a dangling link too).
bool Exists(const std::string& path);

// The names in folder, "." and ".." left out, sorted and joined by spaces.
std::string ListDirectory(const std::string& folder);
