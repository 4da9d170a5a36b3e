/*
 * Makes outside text inert for display. UTF-8 is walked one decoded code point at a time: bytes
 * that decode to nothing are written as \xHH one by one, and controls and reordering marks get
 * visible escapes. The rest of each sequence is copied byte for byte. Both public functions share
 * one pass and differ only in whether tab and line ends stay raw.
 */
#include "ControlCharacters.h"

#include <cstdint>
#include <cstdio>

namespace {

// The code point that starts at text[i] and its length in bytes; length 0 for a byte that
// starts no valid UTF-8 sequence (overlong forms, surrogates and values past U+10FFFF
// included).
struct Decoded {
  char32_t code = 0;
  size_t length = 0;
};

// Overlong forms are caught by least. For example, C0 80 decodes to 0, which is below 0x80, so it
// gives length 0, and Escape then writes \xC0 and \x80 separately.
Decoded DecodeAt(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  // A sequence cut off by the end of the text is invalid, and its bytes are escaped one at a time.
  if (i + length > text.size()) return {};
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

// Characters that move, reorder or break text where it is shown, beyond the C0 controls.
bool ActsWhereShown(char32_t c) {
  return c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendHex(std::string& out, const char* form, unsigned value) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, form, value);
  out += buffer;
}

std::string Escape(std::string_view text, bool keep_lines) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Decoded d = DecodeAt(text, i);
    if (d.length == 0) {
      AppendHex(out, "\\x%02X", static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    const char32_t c = d.code;
    // CR counts as a line end only right before LF, so a lone CR is written \r even when lines are
    // kept.
    const bool line_end = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    if (keep_lines && (c == '\t' || line_end)) {
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      AppendHex(out, "\\x%02X", static_cast<unsigned>(c));
    } else if (ActsWhereShown(c)) {
      AppendHex(out, "\\u%04X", static_cast<unsigned>(c));
    } else {
      out.append(text.substr(i, d.length));
    }
    // Stepping by the decoded length keeps i on a sequence boundary after each valid character.
    i += d.length;
  }
  return out;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  return Escape(text, false);
}

std::string EscapeControlsKeepingLines(std::string_view text) {
  return Escape(text, true);
}
