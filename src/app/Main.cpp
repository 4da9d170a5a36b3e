#include <iostream>

#include "CommandLine.h"
#include "SnipcardApplication.h"
#include "platform/qt/DisplayPlatform.h"

int main(int argc, char** argv) {
  CommandLine line = ReadCommandLine(argc, argv, std::cout, std::cerr);
  if (line.exit_code) return *line.exit_code;
  // Qt ends the process when no display platform starts; it is better told than aborted.
  if (std::string problem = DisplayPlatformProblem(argc, argv); !problem.empty()) {
    std::cerr << "snipcard: cannot open a display\n" << problem;
    return 1;
  }
  SnipcardApplication application(argc, argv, line.folder);
  application.SetAutostart(line.autostart);
  return application.Run();
}
