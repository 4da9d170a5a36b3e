#include "CommandLine.h"

#include <ostream>
#include <string_view>

#include "Version.h"

namespace {

constexpr int UsageError = 2;

constexpr const char* Usage =
    "Usage: snipcard [--folder DIR] [--version | --help]\n"
    "Keeps a short list of text snippets and puts the one you pick on the clipboard.\n"
    "It keeps its files scards.dat, scard.txt and scard.prf in its data folder: DIR with\n"
    "--folder DIR, else the folder it starts in; the installed launcher gives it\n"
    "$XDG_DATA_HOME/snipcard. One run works in a folder at a time: a second start there\n"
    "brings the running one's window forward and ends.\n"
    "It runs on X11 where an X display is (also beside Wayland), else on Wayland;\n"
    "QT_QPA_PLATFORM or -platform NAME choose another platform.\n";

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
  constexpr std::string_view FolderOption = "--folder";
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--version") {
      out << "Snipcard " << FileVersion << " (product version " << ProductVersion << ")\n";
      line.exit_code = 0;
      return line;
    }
    if (argument == "--help") {
      out << Usage;
      line.exit_code = 0;
      return line;
    }
    std::string_view folder;
    if (argument == FolderOption) {
      folder = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
    } else if (argument.substr(0, FolderOption.size() + 1) == "--folder=") {
      folder = argument.substr(FolderOption.size() + 1);
    } else {
      continue;
    }
    if (folder.empty()) {
      err << "snipcard: --folder needs a folder\nTry 'snipcard --help'.\n";
      line.exit_code = UsageError;
      return line;
    }
    line.folder = folder;
  }
  return line;
}
