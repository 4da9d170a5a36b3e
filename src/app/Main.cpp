#include <iostream>

#include "CommandLine.h"
#include "SnipcardApplication.h"

int main(int argc, char** argv) {
  CommandLine line = ReadCommandLine(argc, argv, std::cout, std::cerr);
  if (line.exit_code) return *line.exit_code;
  SnipcardApplication application(argc, argv, line.folder);
  return application.Run();
}
