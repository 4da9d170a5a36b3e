#include "CommandLine.h"

#include <ostream>
#include <string_view>

#include "Version.h"

namespace {

constexpr int UsageError = 2;

constexpr const char* Usage =
    "Usage: snipcard [--folder DIR] [--autostart] [--pick | --list | --print TEXT | --copy TEXT]\n"
    "       snipcard --version | --help\n"
    "Keeps a short list of text snippets and puts the one you pick on the clipboard.\n"
    "It keeps its files scards.dat, scard.txt and scard.prf in its data folder: DIR with\n"
    "--folder DIR, else the folder it starts in; the installed launcher gives it\n"
    "$XDG_DATA_HOME/snipcard. One run works in a folder at a time: a second start there\n"
    "brings the running one's window forward and ends.\n"
    "\n"
    "  --folder DIR  the data folder\n"
    "  --pick        bring the running Snipcard forward, ready to type a title (start it\n"
    "                when none runs); the entry chosen is pasted into the program that\n"
    "                was active (X11)\n"
    "  --list        print every entry's number, a tab and its title\n"
    "  --print TEXT  print the body of the entry TEXT names\n"
    "  --copy TEXT   put the body of the entry TEXT names on the clipboard (through the\n"
    "                running Snipcard, started when none runs and the entry has a body)\n"
    "  --autostart   the start at login (Options, Start at Login): with Keep in Tray When\n"
    "                Closed on, the window starts hidden in the tray when a tray is there\n"
    "  --version     print the version\n"
    "  --help        print this help\n"
    "TEXT names the entry whose title it is; else the one whose title equals it ignoring\n"
    "case; else the one whose title contains it ignoring case; #N names entry N.\n"
    "--list and --print ask the running Snipcard of the folder, else read scard.txt\n"
    "without writing any file.\n"
    "\n"
    "Exit status: 0 done, 1 it could not start, 2 a wrong command line, 3 no such entry\n"
    "or several, 4 the running Snipcard did not answer within 2 seconds (one started\n"
    "for --copy, within 10), 5 the desktop did not bring the window forward for\n"
    "--pick (it asks for attention instead).\n"
    "\n"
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
  constexpr struct {
    std::string_view option;
    CommandAction action;
    bool takes_text;
  } Actions[] = {{"--pick", CommandAction::Pick, false},
                 {"--list", CommandAction::List, false},
                 {"--print", CommandAction::Print, true},
                 {"--copy", CommandAction::Copy, true}};
  CommandLine line;
  auto wrong = [&](const std::string& what) {
    err << "snipcard: " << what << "\n" << Usage;
    line.exit_code = UsageError;
    return line;
  };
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
    // An action, with its TEXT as the next argument or after '='.
    bool is_action = false;
    for (const auto& a : Actions) {
      std::string_view value;
      bool has_value = false;
      if (argument == a.option) {
        if (a.takes_text) {
          if (i + 1 >= argc) return wrong(std::string(a.option) + " needs a TEXT naming an entry");
          value = argv[++i];
          has_value = true;
        }
      } else if (a.takes_text && argument.size() > a.option.size() &&
                 argument.substr(0, a.option.size()) == a.option &&
                 argument[a.option.size()] == '=') {
        value = argument.substr(a.option.size() + 1);
        has_value = true;
      } else {
        continue;
      }
      if (line.action != CommandAction::Run)
        return wrong("only one of --pick, --list, --print and --copy at a time");
      if (has_value && value.empty())
        return wrong(std::string(a.option) + " needs a TEXT naming an entry");
      line.action = a.action;
      line.text = value;
      is_action = true;
      break;
    }
    if (is_action) continue;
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
      return wrong("unknown option '" + std::string(argument) + "'");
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
