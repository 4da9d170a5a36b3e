#pragma once

#include <iosfwd>

#include "ChannelLine.h"

// The exit code of --pick when the running Snipcard's window did not come forward: the
// desktop kept it back, and the window asks for attention instead.
inline constexpr int NotBroughtForward = 5;

// The exit code of --pick for the running Snipcard's answer to it: 0 once its window came
// forward, else NotBroughtForward, told on err.
int PickExitCode(const ChannelWords& answer, std::ostream& err);
