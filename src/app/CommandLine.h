#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// What the command line asks of a run.
struct CommandLine {
  // Set when the run ends at once with this exit code: after --version or --help, or a
  // mistake in the arguments.
  std::optional<int> exit_code;
  // The data folder: that of the last --folder DIR (or --folder=DIR), else the working
  // directory.
  std::string folder = ".";
  // --autostart: the run was started at login by the autostart entry.
  bool autostart = false;
};

// Reads the program's own arguments: --version prints the name and version on out, --help a
// short usage, --folder DIR names the data folder, --autostart marks a start at login; a
// --folder without a folder is told on err. Qt's own options (-platform NAME, say) are left to Qt,
// other words ignored; any other option is told on err with the usage, exit code 2.
CommandLine ReadCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);
