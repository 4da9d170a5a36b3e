#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace {

class UnsyncedFileSystem : public FileSystem {
 public:
  int Sync(int) override { return 0; }
};

std::string folder_path;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_path, ignored);
}

}  // namespace

const DataFolder& FuzzFolder() {
  static UnsyncedFileSystem unsynced;
  static const DataFolder folder = [] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/snipcard-fuzz-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) Require(false, "mkdtemp failed");
    folder_path = name.data();
    std::atexit(RemoveFolder);
    return DataFolder(folder_path, unsynced);
  }();
  return folder;
}

void PutFuzzFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(FuzzFolder().File(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  Require(out.good(), "the input could not be written as a file");
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

std::string InputText(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}
