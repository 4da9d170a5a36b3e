#include "PastedText.h"

std::string CleanPastedText(const std::string& text, bool keep_line_breaks) {
  std::string clean;
  clean.reserve(text.size());
  bool in_break = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    const bool line_break = code == '\r' || code == '\n';
    if (line_break && !keep_line_breaks) {
      if (!in_break) clean += ' ';
      in_break = true;
      continue;
    }
    in_break = false;
    // A tab in a title parts words as a space does.
    if (code == '\t' && !keep_line_breaks) {
      clean += ' ';
      continue;
    }
    // The C1 control characters, U+0080 to U+009F, are C2 80 to C2 9F.
    if (code == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      ++i;
      continue;
    }
    const bool control = code < 32 || code == 127;
    const bool kept = !control || line_break || (keep_line_breaks && code == '\t');
    if (kept) clean += text[i];
  }
  return clean;
}
