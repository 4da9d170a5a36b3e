#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// What a run is for: the program's window, or one of the commands for scripts and launchers.
enum class CommandAction {
  Run,    // the window (a second start brings the running one's forward)
  Pick,   // --pick: the running one forward, summoned, else a run summoned from the start
  List,   // --list: the entries' numbers and titles on standard output
  Print,  // --print TEXT: the body of the entry TEXT names on standard output
  Copy,   // --copy TEXT: that body on the clipboard, through the running one
};

// What the command line asks of a run.
struct CommandLine {
  // Set when the run ends at once with this exit code: after --version or --help, or a
  // mistake in the arguments.
  std::optional<int> exit_code;
  // The data folder: that of the last --folder DIR (or --folder=DIR), else the working
  // directory.
  std::string folder = ".";
  CommandAction action = CommandAction::Run;
  // The TEXT of --print and --copy, as given: it names an entry (see EntryNames.h).
  std::string text;
  // --autostart: the run was started at login by the autostart entry.
  bool autostart = false;
};

// Reads the program's own arguments: --version prints the name and version on out, --help a
// short usage, --folder DIR names the data folder, --autostart marks a start at login;
// --pick, --list, --print TEXT and --copy TEXT (also --print=TEXT) choose the action, at most
// one of them, each TEXT not empty. A --folder without a folder is told on err. Qt's own
// options (-platform NAME, say) are left to Qt, other words ignored; any other option is told
// on err with the usage, exit code 2.
CommandLine ReadCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);
