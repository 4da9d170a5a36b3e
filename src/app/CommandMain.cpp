#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "CommandClient.h"
#include "CommandLine.h"

namespace {

// The window program's file name; it lies beside this one.
constexpr const char* WindowProgram = "snipcard-window";

// Becomes the window program with the same arguments (the same process, so its id, its
// environment and its standard streams stay); returns only when that fails, with exit code 1.
int HandToTheWindow(char** argv) {
  std::cout.flush();
  // Found by this program's own path, never by the working folder or PATH.
  char self[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (size <= 0) {
    std::cerr << "snipcard: cannot find " << WindowProgram << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  std::string path(self, static_cast<std::size_t>(size));
  path.erase(path.rfind('/') + 1);
  path += WindowProgram;
  ::execv(path.c_str(), argv);
  std::cerr << "snipcard: cannot start " << path << ": " << std::strerror(errno) << "\n";
  return 1;
}

}  // namespace

// The program a user starts: --version, --help, a wrong command line and the commands for
// scripts are served here, without the libraries of the windows; everything else, and --copy
// once a Snipcard must be started to hold the clipboard, by the window program.
int main(int argc, char** argv) {
  CommandLine line = ReadCommandLine(argc, argv, std::cout, std::cerr);
  if (line.exit_code) return *line.exit_code;
  auto hand_over = [argv](const std::string&, std::ostream&, std::ostream&) {
    return HandToTheWindow(argv);
  };
  if (std::optional<int> code = RunEntryCommand(line, argc, argv, std::cout, std::cerr,
                                                ::isatty(STDOUT_FILENO) == 1, hand_over))
    return *code;
  return HandToTheWindow(argv);
}
