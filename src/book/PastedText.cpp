#include "PastedText.h"

namespace {

// The length of the C1 control character (U+0080 to U+009F, C2 80 to C2 9F) at text[i]; 0 when
// none starts there.
std::size_t C1ControlAt(const std::string& text, std::size_t i) {
  if (static_cast<unsigned char>(text[i]) != 0xC2 || i + 1 >= text.size()) return 0;
  const auto next = static_cast<unsigned char>(text[i + 1]);
  return next >= 0x80 && next <= 0x9F ? 2 : 0;
}

}  // namespace

std::string CleanPastedText(const std::string& text, bool keep_line_breaks) {
  std::string clean;
  clean.reserve(text.size());
  // A run of line breaks in a title, and the control characters dropped within it, make one
  // space.
  bool in_break = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    if (std::size_t c1 = C1ControlAt(text, i)) {
      i += c1 - 1;
      continue;
    }
    const bool line_break = code == '\r' || code == '\n';
    if (line_break && !keep_line_breaks) {
      if (!in_break) clean += ' ';
      in_break = true;
      continue;
    }
    const bool control = code < 32 || code == 127;
    const bool tab = code == '\t';
    if (control && !line_break && !tab) continue;
    in_break = false;
    // A tab in a title parts words as a space does.
    clean += tab && !keep_line_breaks ? ' ' : text[i];
  }
  return clean;
}
