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

UnsyncedFileSystem unsynced;
std::string folder;

void RemoveFolder() {
  SetFileSystem(nullptr);
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

// libFuzzer runs an empty input, which moves the process into its private folder, before
// it reads the corpus, and writes a crashing input to the working directory: the folders
// named on the command line are made absolute first, and crashing inputs land in the
// folder the program was started in unless an artifact prefix says otherwise.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  const std::string prefix_flag = "-artifact_prefix=";
  std::string here = std::filesystem::current_path().string() + "/";
  bool prefixed = false;
  for (int i = 0; i < *argc; ++i) {
    std::string argument = (*argv)[i];
    if (i > 0 && !argument.empty() && argument[0] != '-' && argument[0] != '/') {
      argument = here + argument;
    } else if (argument.starts_with(prefix_flag)) {
      prefixed = true;
      if (argument.compare(prefix_flag.size(), 1, "/") != 0)
        argument.insert(prefix_flag.size(), here);
    }
    arguments.push_back(argument);
  }
  if (!prefixed) arguments.push_back(prefix_flag + here);
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();
  return 0;
}

void EnterFuzzFolder() {
  if (!folder.empty()) return;
  std::string pattern = std::filesystem::temp_directory_path().string() + "/snipcard-fuzz-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) Require(false, "mkdtemp failed");
  folder = name.data();
  std::filesystem::current_path(folder);
  SetFileSystem(&unsynced);
  std::atexit(RemoveFolder);
}

void PutFuzzFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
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
