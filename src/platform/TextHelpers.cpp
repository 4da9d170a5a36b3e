/*
 * Parses and trims the 8-bit text of the stored files: a never-failing integer reader, blank
 * stripping at one or both ends, decimal formatting and a clamped 1-based substring.
 */
#include "TextHelpers.h"

#include <cstdint>

namespace {

bool IsBlank(char c) {
  // The unsigned cast keeps bytes 128 and above from counting as blanks.
  return static_cast<unsigned char>(c) <= 32;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int LenientInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;

  // Unsigned arithmetic: a value too large for 32 bits wraps instead of overflowing.
  std::uint32_t value = 0;
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (hex) {
    for (int d; i < text.size() && (d = HexDigit(text[i])) >= 0; ++i)
      value = value * 16 + static_cast<std::uint32_t>(d);
    // Hex takes no sign: "$FFFFFFFF" wraps to -1 as an int.
    return static_cast<int>(value);
  }

  bool minus = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
  // Worked: "-12" gives -12, but "-12a" gives 12, since the digits stopped before the end.
  if (minus && i == text.size()) value = 0u - value;
  return static_cast<int>(value);
}

std::string Trim(const std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string TrimRight(const std::string& text) {
  return std::string(TrimmedRight(text));
}

// Only the view's end moves, so TrimRight copies the text once.
std::string_view TrimmedRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string DecimalText(long value) {
  return std::to_string(value);
}

std::string Characters(const std::string& text, long a, long b) {
  // The range is clamped to the text: for "abc", 0 to 5 gives "abc" and 3 to 2 gives nothing.
  if (a < 1) a = 1;
  long size = static_cast<long>(text.size());
  if (b > size) b = size;
  if (b < a) return std::string();
  return text.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
}
