#include "platform/ControlCharacters.h"

#include <gtest/gtest.h>

#include <string>

// What a terminal or a box would act on is shown, everything else kept as it is.
TEST(EscapeControls, ShowsWhatWouldActAndKeepsTheRest) {
  const struct {
    std::string text;
    const char* escaped;
    const char* keeping_lines;
  } cases[] = {
      {"Addr: Main St. 5", "Addr: Main St. 5", "Addr: Main St. 5"},
      {"Grüße, naïve, 日本語, 🙂", "Grüße, naïve, 日本語, 🙂",
       "Grüße, naïve, 日本語, 🙂"},
      {"C:\\Users\\x", "C:\\Users\\x", "C:\\Users\\x"},
      // A title that sets the terminal's title, and one that colours it.
      {"\x1b]0;owned\x07title", "\\x1B]0;owned\\x07title", "\\x1B]0;owned\\x07title"},
      {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m", "\\x1B[31mred\\x1B[0m"},
      // A file name with line breaks of its own.
      {"copy\nDelete the copy now.", "copy\\nDelete the copy now.", "copy\nDelete the copy now."},
      {"a\r\nb\rc\td", "a\\r\\nb\\rc\\td", "a\r\nb\\rc\td"},
      {std::string("nul\0end", 7), "nul\\x00end", "nul\\x00end"},
      {"del\x7f", "del\\x7F", "del\\x7F"},
      // C1 controls (CSI as U+009B), separators and reordering marks, written as UTF-8.
      {"\xc2\x9b[31m", "\\u009B[31m", "\\u009B[31m"},
      {"line\xe2\x80\xa8next", "line\\u2028next", "line\\u2028next"},
      {"evil\xe2\x80\xaetxt.exe", "evil\\u202Etxt.exe", "evil\\u202Etxt.exe"},
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069", "\\u2066x\\u2069"},
      // Bytes that are no UTF-8: a lone C1 byte, a cut sequence, an overlong form, a surrogate.
      {"\x9b[31m", "\\x9B[31m", "\\x9B[31m"},
      {"cut\xe6\x97", "cut\\xE6\\x97", "cut\\xE6\\x97"},
      {"\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF"},
      {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeControls(c.text), c.escaped) << c.escaped;
    EXPECT_EQ(EscapeControlsKeepingLines(c.text), c.keeping_lines) << c.escaped;
  }
}
