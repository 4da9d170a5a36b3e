#pragma once

#include <string>
#include <string_view>
#include <vector>

// Naming an entry by text, as a script or a launcher does: titles and text are UTF-8, as the
// book holds them.

// title without the characters of code 32 or below at either end.
std::string TrimmedTitle(std::string_view title);

// The numbers (1-based, in order) of the entries that text names among titles (titles[0] is
// entry 1's): "#N" names entry N when there is one; else every title that, trimmed, equals
// text; else, when none does, those that equal it ignoring case; else those that contain it
// ignoring case. One number is a name; none or several name nothing, and tell why.
std::vector<int> EntriesNamed(const std::vector<std::string>& titles, std::string_view text);
