#include <unistd.h>

#include <iostream>

#include "CommandClient.h"
#include "CommandLine.h"
#include "SnipcardApplication.h"
#include "platform/qt/DisplayPlatform.h"

int main(int argc, char** argv) {
  CommandLine line = ReadCommandLine(argc, argv, std::cout, std::cerr);
  if (line.exit_code) return *line.exit_code;
  // A Snipcard that cannot open a display could hold no clipboard.
  auto start_for_copy = [&](const std::string& channel, std::ostream& out, std::ostream& err) {
    if (std::string problem = DisplayPlatformProblem(argc, argv); !problem.empty()) {
      err << "snipcard: cannot open a display to hold the clipboard\n" << problem;
      return 1;
    }
    return CopyThroughNewInstance(line, argc, argv, channel, out, err);
  };
  // The commands for scripts need no display where a Snipcard runs or none is needed.
  if (std::optional<int> code = RunEntryCommand(line, argc, argv, std::cout, std::cerr,
                                                ::isatty(STDOUT_FILENO) == 1, start_for_copy))
    return *code;
  // Qt ends the process when no display platform starts; it is better told than aborted.
  if (std::string problem = DisplayPlatformProblem(argc, argv); !problem.empty()) {
    std::cerr << "snipcard: cannot open a display\n" << problem;
    return 1;
  }
  SnipcardApplication application(argc, argv, line.folder, line.action);
  application.SetAutostart(line.autostart);
  return application.Run();
}
