// CleanPastedText on any text, with and without line breaks.
#include <string>

#include "FuzzSupport.h"
#include "book/PastedText.h"
#include "platform/Unicode.h"

namespace {

// Whether the character starting at text[i] is one no entry keeps: a control character (C0,
// DEL, or C1 as UTF-8 writes it), tabs and line breaks aside when kept.
bool Dropped(const std::string& text, std::size_t i, bool keep_line_breaks) {
  const auto code = static_cast<unsigned char>(text[i]);
  if (code == 0xC2 && i + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next >= 0x80 && next <= 0x9F) return true;
  }
  const bool kept_break = keep_line_breaks && (code == '\r' || code == '\n' || code == '\t');
  return (code < 32 || code == 127) && !kept_break;
}

// Whether clean is text without some of its characters, the rest in their order.
bool IsSubsequence(const std::string& clean, const std::string& text) {
  std::size_t at = 0;
  for (char c : text)
    if (at < clean.size() && clean[at] == c) ++at;
  return at == clean.size();
}

void Check(const std::string& text, bool keep_line_breaks) {
  const std::string clean = CleanPastedText(text, keep_line_breaks);
  for (std::size_t i = 0; i < clean.size(); ++i)
    Require(!Dropped(clean, i, keep_line_breaks),
            "no control character remains, but kept tabs and line breaks");
  // A body drops characters and changes none; a title makes breaks and tabs spaces.
  if (keep_line_breaks) Require(IsSubsequence(clean, text), "the characters keep their order");
  Require(clean.size() <= text.size(), "nothing is added");
  Require(CleanPastedText(clean, keep_line_breaks) == clean, "cleaning again changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The clipboard's text is UTF-8, as Qt gives it.
  std::string text = InputText(data, size);
  if (!IsValidUtf8(text)) text = Windows1252ToUtf8(text);
  Check(text, false);
  Check(text, true);
  Require(CleanPastedText(CleanPastedText(text, true), false) == CleanPastedText(text, false),
          "a title cleaned from the body is the title cleaned from the text");
  return 0;
}
