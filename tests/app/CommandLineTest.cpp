#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

TEST(CommandLine, AnswersVersionAndHelpTakesTheFolderAndLeavesTheRest) {
  const struct {
    std::vector<const char*> args;
    int code;  // -1: the run goes on
    const char* printed;
    const char* folder;
  } cases[] = {
      {{"snipcard", "--version"}, 0, "Snipcard 1.2.0.0 (product version 1.0.0.0)\n", "."},
      {{"snipcard", "--help"}, 0, "Usage: snipcard [--folder DIR] [--version | --help]\n", "."},
      {{"snipcard"}, -1, "", "."},
      {{"snipcard", "scard.txt", "-x"}, -1, "", "."},
      {{"snipcard", "--folder", "/data/cards"}, -1, "", "/data/cards"},
      {{"snipcard", "--folder=cards", "-platform", "xcb"}, -1, "", "cards"},
      {{"snipcard", "--folder", "a", "--folder", "b"}, -1, "", "b"},  // the launcher's, then yours
      {{"snipcard", "--folder"}, 2, "", "."},
      {{"snipcard", "--folder="}, 2, "", "."},
      {{"snipcard", "--folder", "a", "--version"}, 0, "Snipcard 1.2.0.0", "a"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    std::string what = c.args.size() > 1 ? c.args[1] : "(none)";
    EXPECT_EQ(line.exit_code.value_or(-1), c.code) << what;
    EXPECT_EQ(out.str().substr(0, std::string(c.printed).size()), c.printed) << what;
    EXPECT_EQ(line.folder, c.folder) << what;
    EXPECT_EQ(err.str().empty(), c.code != 2) << what;
  }
}
