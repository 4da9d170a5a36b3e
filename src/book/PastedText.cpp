#include "PastedText.h"

namespace {

// The code page maps these to no character; a converter that passes them through hands over
// C1 control characters, which no entry should hold.
bool Undefined(unsigned char code) {
  return code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
}

}  // namespace

std::string CleanPastedText(const std::string& text, bool keep_line_breaks) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    unsigned char code = static_cast<unsigned char>(c);
    bool printable = (code >= 32 && code <= 126) || (code >= 128 && !Undefined(code));
    bool line_break = keep_line_breaks && (code == '\r' || code == '\n');
    if (printable || line_break) clean += c;
  }
  return clean;
}
