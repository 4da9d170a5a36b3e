/*
 * Turns a list of words into one printable line and back. Encoding joins the words with single
 * spaces and writes each control byte, space, percent sign or DEL as %XX in upper-case hex. An
 * empty word becomes a lone '%', and an LF ends the line. Decoding splits the line at every space
 * and refuses any raw control byte or any escape short of two hex digits.
 */
#include "ChannelLine.h"

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

// Lower case is accepted too, though encoding writes only upper case; -1 marks a character that is
// no hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodeChannelLine(const ChannelWords& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    // An empty word is one percent sign alone, which no escape begins with.
    if (word.empty()) line += '%';
    for (unsigned char c : word) {
      // Since c is unsigned, bytes above 0x7F pass as they are; for example, "a b" becomes
      // "a%20b".
      if (c <= ' ' || c == '%' || c == 0x7F) {
        line += '%';
        line += Hex[c >> 4];
        line += Hex[c & 15];
      } else {
        line += static_cast<char>(c);
      }
    }
  }
  return line + '\n';
}

std::optional<ChannelWords> DecodeChannelLine(std::string_view line) {
  ChannelWords words;
  size_t start = 0;
  for (;;) {
    size_t space = line.find(' ', start);
    std::string_view piece =
        line.substr(start, space == std::string_view::npos ? line.npos : space - start);
    std::string word;
    // A piece that is '%' alone stands for the empty word, so it skips the escape check that would
    // refuse it.
    if (piece != "%") {
      for (size_t i = 0; i < piece.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(piece[i]);
        if (c < ' ' || c == 0x7F) return std::nullopt;
        if (c != '%') {
          word += static_cast<char>(c);
          continue;
        }
        // An escape needs two more characters: for "%4", i + 2 equals the size, so the line is
        // refused.
        if (i + 2 >= piece.size()) return std::nullopt;
        int high = HexValue(piece[i + 1]), low = HexValue(piece[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        word += static_cast<char>(high * 16 + low);
        i += 2;
      }
      // An empty piece comes from two spaces in a row or a space at either end, and none of these
      // is ever encoded.
      if (piece.empty()) return std::nullopt;
    }
    words.push_back(std::move(word));
    if (space == std::string_view::npos) return words;
    start = space + 1;
  }
}
