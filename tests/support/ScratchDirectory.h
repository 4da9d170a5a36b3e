#pragma once

#include <string>

// A fresh temporary folder made the working directory for the lifetime of the object,
// then removed with everything in it and the old working directory restored.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// The whole content of a file as bytes; empty when it cannot be read.
std::string FileBytes(const std::string& name);

// Writes bytes as the whole content of name.
void PutFile(const std::string& name, const std::string& bytes);

// True when name exists in the working directory, whatever it is.
bool Exists(const std::string& name);

// The names in the working directory, "." and ".." left out, sorted.
std::string ListDirectory();
