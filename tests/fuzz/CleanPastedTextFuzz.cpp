// CleanPastedText on any text, with and without line breaks.
#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "book/PastedText.h"

namespace {

// The characters an entry keeps, written out apart from the code under test: the printable
// ASCII ones and the code page's characters above 127, which leaves five codes undefined.
bool Kept(char c, bool keep_line_breaks) {
  unsigned char code = static_cast<unsigned char>(c);
  bool undefined = code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
  return (code >= 32 && code != 127 && !undefined) ||
         (keep_line_breaks && (c == '\r' || c == '\n'));
}

// Whether clean is text without some of its characters, the rest in their order.
bool IsSubsequence(const std::string& clean, const std::string& text) {
  std::size_t at = 0;
  for (char c : text)
    if (at < clean.size() && clean[at] == c) ++at;
  return at == clean.size();
}

void Check(const std::string& text, bool keep_line_breaks) {
  std::string clean = CleanPastedText(text, keep_line_breaks);
  Require(
      std::all_of(clean.begin(), clean.end(), [&](char c) { return Kept(c, keep_line_breaks); }),
      "only characters the files can hold and, when kept, line breaks remain");
  // With the above, these two make clean exactly the kept characters in their order.
  Require(IsSubsequence(clean, text), "the characters keep their order");
  Require(static_cast<std::size_t>(std::count_if(
              text.begin(), text.end(), [&](char c) { return Kept(c, keep_line_breaks); })) ==
              clean.size(),
          "no character that may stay is dropped");
  Require(CleanPastedText(clean, keep_line_breaks) == clean, "cleaning again changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text = InputText(data, size);
  Check(text, false);
  Check(text, true);
  Require(CleanPastedText(CleanPastedText(text, true), false) == CleanPastedText(text, false),
          "a title cleaned from the body is the title cleaned from the text");
  return 0;
}
