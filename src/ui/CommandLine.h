#pragma once

#include <iosfwd>

// The program takes no arguments of its own beyond these two, which answer and end it:
// --version prints the name and version, --help a short usage. Anything else is ignored.
// Returns the exit code when the program should end now, or -1 to go on.
int AnswerCommandLine(int argc, char** argv, std::ostream& out);
