#include "CommandLine.h"

#include <ostream>
#include <string_view>

#include "Version.h"

namespace {

constexpr int UsageError = 2;

constexpr const char* Usage =
    "Usage: snipcard [--folder DIR] [--autostart] [--version | --help]\n"
    "Keeps a short list of text snippets and puts the one you pick on the clipboard.\n"
    "It keeps its files scards.dat, scard.txt and scard.prf in its data folder: DIR with\n"
    "--folder DIR, else the folder it starts in; the installed launcher gives it\n"
    "$XDG_DATA_HOME/snipcard. One run works in a folder at a time: a second start there\n"
    "brings the running one's window forward and ends.\n"
    "--autostart is what the login start (Options, Start at Login) passes: with Keep in\n"
    "Tray When Closed on, the window then starts hidden in the tray when a tray is there.\n"
    "It runs on X11 where an X display is (also beside Wayland), else on Wayland;\n"
    "QT_QPA_PLATFORM or -platform NAME choose another platform; Qt's other options\n"
    "(-display, -style and so on) are taken as Qt takes them.\n";

// Qt's own options, which its application object takes out of the arguments: those that
// take a value, then those that stand alone. Each is also spelt with two dashes.
constexpr std::string_view QtOptionsWithValue[] = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-style",  "-stylesheet",
    "-display",     "-geometry",           "-name",          "-title",  "-visual",
    "-ncols",       "-qmljsdebugger"};
constexpr std::string_view QtFlags[] = {"-reverse", "-widgetcount", "-nograb",     "-dograb",
                                        "-sync",    "-cmap",        "-testability"};

// How many arguments the Qt option at argument takes up: 1 or 2; 0 when it is none of Qt's.
int QtOptionLength(std::string_view argument) {
  if (argument.substr(0, 2) == "--") argument.remove_prefix(1);
  for (std::string_view option : QtOptionsWithValue) {
    if (argument == option) return 2;
    if (argument.size() > option.size() && argument.substr(0, option.size()) == option &&
        argument[option.size()] == '=')
      return 1;
  }
  for (std::string_view flag : QtFlags)
    if (argument == flag) return 1;
  return 0;
}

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
    if (argument == "--autostart") {
      line.autostart = true;
      continue;
    }
    std::string_view folder;
    if (argument == FolderOption) {
      folder = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
    } else if (argument.substr(0, FolderOption.size() + 1) == "--folder=") {
      folder = argument.substr(FolderOption.size() + 1);
    } else if (int length = QtOptionLength(argument)) {
      i += length - 1;
      continue;
    } else if (argument.empty() || argument[0] != '-') {
      continue;
    } else {
      err << "snipcard: unknown option '" << argument << "'\n" << Usage;
      line.exit_code = UsageError;
      return line;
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
