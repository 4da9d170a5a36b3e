#include "PastedText.h"

std::string CleanPastedText(const std::string& text, bool keep_line_breaks) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    unsigned char code = static_cast<unsigned char>(c);
    bool printable = code >= 32 && code <= 126;
    bool line_break = keep_line_breaks && (code == '\r' || code == '\n');
    if (printable || line_break) clean += c;
  }
  return clean;
}
