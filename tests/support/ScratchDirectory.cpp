/*
 * Makes a unique folder under the system temporary directory with mkdtemp and keeps its absolute,
 * normalized path; on destruction it makes every folder in the tree writable and removes the tree,
 * ignoring any error. The free helpers read, write, test and list files by path, and all but
 * ListDirectory report no failure.
 */
#include "ScratchDirectory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

ScratchDirectory::ScratchDirectory() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/snipcard-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so it needs a writable, NUL-terminated copy of the
  // pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  path_ = std::filesystem::absolute(buffer.data()).lexically_normal().string();
}

ScratchDirectory::~ScratchDirectory() {
  // Errors are collected here rather than thrown, so the destructor never throws, even if the
  // folder is already gone.
  std::error_code ignored;
  // Tests may leave read-only folders behind; open them up so they can be removed.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    if (entry.is_directory(ignored)) ::chmod(entry.path().c_str(), 0700);
  ::chmod(path_.c_str(), 0700);
  std::filesystem::remove_all(path_, ignored);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::string ListDirectory(const std::string& folder) {
  std::vector<std::string> names;
  // Unlike the other helpers, this iterator throws filesystem_error when the folder cannot be
  // opened.
  for (auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string list;
  // Names are joined after sorting: files "b" and "a" give "a b", and an empty folder gives "".
  for (auto& name : names) list += (list.empty() ? "" : " ") + name;
  return list;
}
