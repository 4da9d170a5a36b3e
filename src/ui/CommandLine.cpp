/*
 * Scans the arguments after the program name and answers the first "--version" or "--help" it
 * meets, then ends. Later arguments are not looked at, so "--help --version" prints only the
 * usage.
 */
#include "CommandLine.h"

#include <ostream>
#include <string_view>

#include "Version.h"

int AnswerCommandLine(int argc, char** argv, std::ostream& out) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--version") {
      out << "Snipcard " << FileVersion << " (product version " << ProductVersion << ")\n";
      return 0;
    }
    if (argument == "--help") {
      out << "Usage: snipcard [--version | --help]\n"
             "Keeps a short list of text snippets and puts the one you pick on the clipboard.\n"
             "It keeps its files scards.dat, scard.txt and scard.prf in the folder it starts\n"
             "in; the installed launcher starts it in $XDG_DATA_HOME/snipcard. One run works\n"
             "in a folder at a time: a second start there brings the running one's window\n"
             "forward and ends.\n"
             "It runs on X11 where an X display is (also beside Wayland), else on Wayland;\n"
             "QT_QPA_PLATFORM or -platform NAME choose another platform.\n";
      return 0;
    }
  }
  // No argument asked for an answer, so the program goes on starting.
  return -1;
}
