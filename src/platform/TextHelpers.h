#pragma once

#include <string>
#include <string_view>

// Text is a string of 8-bit characters; positions count from 1.

// Reads an integer the way the stored files are read, never failing: leading spaces
// skipped; "$", "x", "X", "0x" or "0X" start hexadecimal digits, otherwise an optional
// sign and decimal digits; reading stops at the first character that is no digit. The
// minus sign counts only when the decimal digits run to the end of the text.
int LenientInteger(const std::string& text);

// Removes the leading and trailing characters of code 32 or below.
std::string Trim(const std::string& text);

// Removes the trailing characters of code 32 or below.
std::string TrimRight(const std::string& text);
// The same, as a view of text.
std::string_view TrimmedRight(std::string_view text);

// The one way a number becomes text in the files and messages, so that none of them ever
// picks up a locale's grouping or padding: "-120", "0", "1020".
std::string DecimalText(long value);

// Characters a to b of text (1-based, inclusive); the part that exists, possibly none.
std::string Characters(const std::string& text, long a, long b);
