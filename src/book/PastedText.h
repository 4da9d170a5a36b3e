#pragma once

#include <string>

// The characters of text (UTF-8) that an entry keeps: every one but the control characters
// (and DEL), which are dropped; in a body (keep_line_breaks) tabs and line breaks stay. In a
// title each run of line breaks, and each tab, becomes one space, so that lines and words are
// not glued into one.
std::string CleanPastedText(const std::string& text, bool keep_line_breaks);
