// LenientInteger on any text: no undefined behaviour, and every value that fits read right.
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "platform/TextHelpers.h"

namespace {

bool IsDigit(char c, int base) {
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// The value text stands for, read another way (the digits through std::from_chars), or
// nothing when it does not fit in an int, where no particular result is owed.
std::optional<int> Expected(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int base = 10;
  bool minus = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    i += 1;
  } else if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) {
    base = 16;
    i += 2;
  } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    minus = text[i++] == '-';
  }
  std::size_t end = i;
  while (end < text.size() && IsDigit(text[end], base)) ++end;
  if (end == i) return 0;

  std::uint64_t digits = 0;
  auto [stop, error] = std::from_chars(text.data() + i, text.data() + end, digits, base);
  if (error != std::errc() || stop != text.data() + end) return std::nullopt;
  if (digits > std::uint64_t{1} << 31) return std::nullopt;
  std::int64_t value = static_cast<std::int64_t>(digits);
  if (minus && end == text.size()) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text = InputText(data, size);
  int value = LenientInteger(text);
  if (std::optional<int> expected = Expected(text))
    Require(value == *expected, "a value that fits is read as its digits say");
  return 0;
}
