#pragma once

// The pages of the help document that ships inside the program.
enum class HelpTopic {
  Contents,        // the contents page, which every page links back to
  FromAnyProgram,  // the shortcut, --pick, the paste, the command line
};
