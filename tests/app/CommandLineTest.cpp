#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandClient.h"
#include "app/EntryCommand.h"
#include "support/EntryText.h"
#include "support/ScratchDirectory.h"

TEST(CommandLine, AnswersVersionAndHelpTakesTheFolderAndLeavesTheRest) {
  const struct {
    std::vector<const char*> args;
    int code;  // -1: the run goes on
    const char* printed;
    const char* folder;
    bool autostart = false;
  } cases[] = {
      {{"snipcard", "--version"}, 0, "Snipcard 1.2.0.0 (product version 1.0.0.0)\n", "."},
      {{"snipcard", "--help"},
       0,
       "Usage: snipcard [--folder DIR] [--autostart] [--pick | --list | --print TEXT | --copy "
       "TEXT]\n",
       "."},
      {{"snipcard"}, -1, "", "."},
      {{"snipcard", "scard.txt"}, -1, "", "."},
      {{"snipcard", "-x"}, 2, "", "."},
      {{"snipcard", "--bogus"}, 2, "", "."},
      {{"snipcard", "-h"}, 2, "", "."},
      {{"snipcard", "--folder", "a", "--frolder=b"}, 2, "", "a"},
      {{"snipcard", "-style", "fusion", "--platform=offscreen", "-reverse"}, -1, "", "."},
      {{"snipcard", "-display", ":3", "-geometry", "+0+0", "--folder", "c"}, -1, "", "c"},
      {{"snipcard", "-platform"}, -1, "", "."},  // Qt's own to refuse
      {{"snipcard", "--folder", "/data/cards"}, -1, "", "/data/cards"},
      {{"snipcard", "--folder=cards", "-platform", "xcb"}, -1, "", "cards"},
      {{"snipcard", "--folder", "a", "--folder", "b"}, -1, "", "b"},  // the launcher's, then yours
      {{"snipcard", "--folder"}, 2, "", "."},
      {{"snipcard", "--folder="}, 2, "", "."},
      {{"snipcard", "--folder", "a", "--version"}, 0, "Snipcard 1.2.0.0", "a"},
      {{"snipcard", "--autostart"}, -1, "", ".", true},
      {{"snipcard", "--folder", "d", "--autostart"}, -1, "", "d", true},
      {{"snipcard", "--autostart=yes"}, 2, "", "."},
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
    EXPECT_EQ(line.autostart, c.autostart) << what;
    EXPECT_EQ(err.str().empty(), c.code != 2) << what;
    if (c.code == 2 && err.str().find("needs a folder") == std::string::npos) {
      EXPECT_NE(err.str().find("Usage: snipcard"), std::string::npos) << what;
    }
  }
}

// The actions: one at a time, each TEXT given and not empty; a mistake is a usage error.
TEST(CommandLine, TakesOneActionWithItsText) {
  const struct {
    std::vector<const char*> args;
    int code;  // -1: the run goes on
    CommandAction action;
    const char* text;
  } cases[] = {
      {{"snipcard", "--pick"}, -1, CommandAction::Pick, ""},
      {{"snipcard", "--list", "--folder", "f"}, -1, CommandAction::List, ""},
      {{"snipcard", "--print", "addr"}, -1, CommandAction::Print, "addr"},
      {{"snipcard", "--print=two words"}, -1, CommandAction::Print, "two words"},
      {{"snipcard", "--copy", "#3"}, -1, CommandAction::Copy, "#3"},
      {{"snipcard", "--copy", "--list"}, -1, CommandAction::Copy, "--list"},  // TEXT as given
      {{"snipcard", "--print",
        "Gr\xc3\xbc\xc3\x9f"
        "e"},
       -1,
       CommandAction::Print,
       "Gr\xc3\xbc\xc3\x9f"
       "e"},
      {{"snipcard", "--print"}, 2, CommandAction::Run, ""},
      {{"snipcard", "--copy="}, 2, CommandAction::Run, ""},
      {{"snipcard", "--print", ""}, 2, CommandAction::Run, ""},
      {{"snipcard", "--list", "--pick"}, 2, CommandAction::List, ""},
      {{"snipcard", "--print", "a", "--copy", "b"}, 2, CommandAction::Print, "a"},
      {{"snipcard", "--pick=x"}, 2, CommandAction::Run, ""},
      {{"snipcard", "--list", "--help"}, 0, CommandAction::List, ""},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    std::string what;
    for (size_t i = 1; i < c.args.size(); ++i) what += std::string(c.args[i]) + ' ';
    EXPECT_EQ(line.exit_code.value_or(-1), c.code) << what;
    if (c.code != -1) continue;
    EXPECT_EQ(line.action, c.action) << what;
    EXPECT_EQ(line.text, c.text) << what;
    EXPECT_EQ(err.str(), "") << what;
  }
}

// --help names every option, and every exit code.
TEST(CommandLine, HelpListsEveryOptionAndExitCode) {
  std::ostringstream out, err;
  char program[] = "snipcard", help[] = "--help";
  char* argv[] = {program, help};
  ReadCommandLine(2, argv, out, err);
  for (const char* option : {"--folder DIR", "--pick", "--list", "--print TEXT", "--copy TEXT",
                             "--version", "--help", "#N", "0 done", "2 a wrong command line",
                             "3 no such entry", "4 the running Snipcard did not answer"})
    EXPECT_NE(out.str().find(option), std::string::npos) << option;
}

// Titles and names come from a file another machine may have written: on a terminal or in a
// pipe they never drive the terminal. A body is the user's text: --print gives it byte for
// byte to a pipe, and escaped, its lines kept, to a terminal.
TEST(EntryCommandOutput, TitlesAndNamesAreEscapedAndABodyOnlyOnATerminal) {
  const std::vector<std::string> titles{
      "A\x1b]0;owned\x07"
      "ddr",
      "Plain"};
  const std::vector<std::string> bodies{"a\x1b[2Jb\r\nc\td", "x"};
  auto answer = [&](CommandAction action, const std::string& text) {
    return AnswerEntryCommand(
        action, text, 2, [&](int n) { return titles[static_cast<size_t>(n - 1)]; },
        [&](int n) { return bodies[static_cast<size_t>(n - 1)]; });
  };
  EXPECT_EQ(answer(CommandAction::List, "").out, "1\tA\\x1B]0;owned\\x07ddr\n2\tPlain\n");
  EXPECT_EQ(answer(CommandAction::Print, "#1").out, "a\x1b[2Jb\nc\td");
  const EntryCommandOutcome missing = answer(CommandAction::Print, "no\x1b[31m");
  EXPECT_EQ(missing.err, "snipcard: no entry is named 'no\\x1B[31m'\n");
  const EntryCommandOutcome several = answer(CommandAction::Print, "a");
  EXPECT_EQ(several.err.find('\x1b'), std::string::npos) << several.err;

  // Nobody runs in the folder: the same, read from scard.txt.
  ScratchDirectory dir;
  PutFile(dir.File("scard.txt"), TextFileOf({{"T\x1b[31m", "a\x1b[2Jb"}}));
  CommandLine line;
  line.folder = dir.Path();
  line.action = CommandAction::Print;
  line.text = "#1";
  for (const bool terminal : {false, true}) {
    std::ostringstream out, err;
    EXPECT_EQ(RunEntryCommand(line, 0, nullptr, out, err, terminal), 0) << err.str();
    EXPECT_EQ(out.str(), terminal ? "a\\x1B[2Jb" : "a\x1b[2Jb") << terminal;
  }
  line.action = CommandAction::List;
  std::ostringstream out, err;
  EXPECT_EQ(RunEntryCommand(line, 0, nullptr, out, err, false), 0) << err.str();
  EXPECT_EQ(out.str(), "1\tT\\x1B[31m\n");
}
