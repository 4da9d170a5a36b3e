#pragma once

#include <functional>
#include <string>

#include "CommandLine.h"

// The commands for scripts and launchers (--list, --print, --copy), answered the same way by
// the running Snipcard over its book and by a start that reads scard.txt itself.

// What a command came to: its exit code, what goes to standard output and to standard error
// (UTF-8), and the entry named: for --copy the one whose body to copy (0 when none, also when
// the body named is empty, which err tells: there is nothing to copy, code 0).
struct EntryCommandOutcome {
  int exit_code = 0;
  std::string out;
  std::string err;
  int entry = 0;
};

// The exit code for no such entry, or several.
inline constexpr int NoSuchEntry = 3;

// Answers action (List, Print or Copy) with text (UTF-8, naming an entry) over a book of count
// entries whose titles and bodies (UTF-8, as the book holds them) title_of(n) and body_of(n) give,
// for n from 1. --list prints "N<tab>title" lines, trimmed; --print the body with LF line
// ends and nothing added. A name that names no entry or several is told on err (code 3), the
// several with their numbers and titles. Titles and names are printed with their control
// characters escaped (EscapeControls); the body is the user's text and goes as it is. A body is
// empty as a pick sees it: nothing but blanks and line ends.
EntryCommandOutcome AnswerEntryCommand(CommandAction action, const std::string& text, int count,
                                       const std::function<std::string(int n)>& title_of,
                                       const std::function<std::string(int n)>& body_of);

// A stored body (UTF-8, CR LF line ends) with LF line ends.
std::string BodyAsUtf8(const std::string& body);
