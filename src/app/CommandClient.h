#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "CommandLine.h"

// What --copy does when no Snipcard runs in the folder and the entry named has a body: makes
// one hold the clipboard, given the channel's name and the streams, and returns the exit code.
using CopyStarter =
    std::function<int(const std::string& channel, std::ostream& out, std::ostream& err)>;

// The command side of --list, --print TEXT and --copy TEXT: asks the running Snipcard of the
// folder over the instance channel; when none runs, each reads scard.txt without writing any
// file, and --copy of an entry with a body then starts a Snipcard of the folder (the
// clipboard needs a living owner) and asks it. Returns the exit code (see CommandLine.cpp's
// usage), having written the answer to out and what went wrong to err; nothing for an action
// it does not serve. argv holds the arguments (Qt's among them) passed on to a Snipcard
// started for --copy. A body --print writes to a terminal (out_is_terminal) has its control
// characters escaped, its lines and tabs kept; to a pipe or a file it goes byte for byte.
// start makes the Snipcard for --copy; without one, CopyThroughNewInstance does.
std::optional<int> RunEntryCommand(const CommandLine& line, int argc, char** argv,
                                   std::ostream& out, std::ostream& err,
                                   bool out_is_terminal = false, const CopyStarter& start = {});

// Starts a Snipcard of line's folder (this program, without --copy and its TEXT) to hold the
// clipboard, and asks it on channel to copy line's entry; waits for it at most ten seconds.
int CopyThroughNewInstance(const CommandLine& line, int argc, char** argv,
                           const std::string& channel, std::ostream& out, std::ostream& err);

// The exit code when the running Snipcard did not answer within two seconds, or the one
// started for --copy not within ten.
inline constexpr int NoAnswer = 4;
