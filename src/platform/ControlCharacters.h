#pragma once

#include <string>
#include <string_view>

// Text from outside (a synced file's titles, a file's name) shown on a terminal or in a box
// must not act there: an escape sequence would set the terminal's title or colours, a line
// break would write lines of its own into a box.

// text with every character a terminal or a box acts on rather than shows written visibly:
// C0 controls and DEL as \xHH (tab, LF and CR as \t, \n, \r), C1 controls, line and
// paragraph separators and the marks that reorder text (bidirectional embeddings, overrides,
// isolates) as \uHHHH, and each byte that is no part of valid UTF-8 as \xHH. Everything else,
// the backslash among it, is kept as it is.
std::string EscapeControls(std::string_view text);

// The same, keeping tabs and line ends (LF, and CR right before LF): a text of several lines
// shown as lines.
std::string EscapeControlsKeepingLines(std::string_view text);
