/*
 * Joins file names onto a folder path; an empty path means ".", and "." adds no prefix.
 */
#include "DataFolder.h"

#include <utility>

DataFolder::DataFolder(std::string path, FileSystem& fs)
    : path_(path.empty() ? std::string(".") : std::move(path)), fs_(&fs) {}

std::string DataFolder::File(const std::string& name) const {
  if (path_ == ".") return name;
  return path_.back() == '/' ? path_ + name : path_ + '/' + name;
}
