#pragma once

#include <string>
#include <string_view>
#include <vector>

// Naming an entry by text, as a script or a launcher does: titles and text are Windows-1252
// bytes, as the entry files hold them.

// title without the characters of code 32 or below at either end.
std::string TrimmedTitle(std::string_view title);

// The numbers (1-based, in order) of the entries that text names among titles (titles[0] is
// entry 1's): "#N" names entry N when there is one; else every title that, trimmed, equals
// text; else, when none does, those that equal it ignoring case; else those that contain it
// ignoring case. One number is a name; none or several name nothing, and tell why.
std::vector<int> EntriesNamed(const std::vector<std::string>& titles, std::string_view text);

// A Windows-1252 byte in lower case: the ASCII letters, the Latin-1 ones and the few letters
// the code page adds (Š, Œ, Ž, Ÿ).
unsigned char FoldedCase(unsigned char c);
