#pragma once

#include <string>

// The characters 32 to 126 of text, in order, and CR and LF too when line breaks are kept:
// what a pasted text gives an entry, whatever the clipboard held.
std::string CleanPastedText(const std::string& text, bool keep_line_breaks);
