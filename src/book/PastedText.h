#pragma once

#include <string>

// The characters of text that an entry can hold, in order: codes 32 to 126, and 128 to 255
// except the five the Windows-1252 code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D);
// CR and LF too when line breaks are kept. Every other control character, and DEL, is dropped.
std::string CleanPastedText(const std::string& text, bool keep_line_breaks);
