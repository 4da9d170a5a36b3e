#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// Unicode text as the book holds it, UTF-8, and its crossing into the Windows-1252 bytes of
// the entry files. Characters are code points: a line break is the two characters CR LF it
// is in the files. What the user sees as one character (a letter with its marks, a flag, an
// emoji with a skin tone) is a grapheme cluster, which a cut never splits.

// The text of Windows-1252 bytes: 0x80 to 0x9F become their characters of the code page (the
// five it leaves open, the control characters of the same number), the rest Latin-1's.
std::string Windows1252ToUtf8(std::string_view bytes);
// The same, taking bytes over where they are their own text (ASCII alone).
std::string Windows1252ToUtf8(std::string&& bytes);
inline std::string Windows1252ToUtf8(const char* bytes) {
  return Windows1252ToUtf8(std::string_view(bytes));
}

// Whether text is ASCII alone: its own UTF-8, its own Windows-1252 form.
bool IsAsciiText(std::string_view text);

// Whether bytes are valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The number of code points of utf8; each byte that is no valid UTF-8 counts as one.
std::size_t CodePointCount(std::string_view utf8);

// The longest start of utf8 of at most count code points that ends between two grapheme
// clusters (or at the end of the text): a cut never falls inside a character as the user
// sees it. Invalid bytes count as clusters of their own.
std::string CutToCodePoints(std::string_view utf8, std::size_t count);

// The Windows-1252 form of utf8 for the entry files, one byte per character: the character
// itself where the code page has it, the letter without its marks where that exists there
// (ł as l, ě as e, ő as o), the code page's one character that a compatibility form names
// (U+202F as a space), and "?" for every other character as the user sees it. Character 26
// is dropped: the entry text file's reader takes it as the end of the file. Never longer than
// utf8 has code points.
std::string FallbackOf(std::string_view utf8);

// Whether FallbackOf(utf8) read back (Windows1252ToUtf8) is utf8 itself: the files hold it
// exactly.
bool FilesHoldExactly(std::string_view utf8);

// utf8 folded for a search that forgives case and marks: compatibility forms, case folded
// (ß as ss), marks stripped. Text that is no valid UTF-8 is folded as Windows-1252 bytes.
std::string FoldForSearch(std::string_view utf8);

// The byte of utf8 where the character starts whose folded form (FoldForSearch) holds the
// byte at folded_offset of the whole text's folded form; utf8.size() past its end.
std::size_t OriginOfFolded(std::string_view utf8, std::size_t folded_offset);

// The bytes [first, second) of utf8 whose folded form holds the folded_length > 0 bytes at
// folded_offset of the whole text's folded form: each character that holds one of them,
// whole, and the marks that fold to nothing after the last.
std::pair<std::size_t, std::size_t> OriginOfFolded(std::string_view utf8, std::size_t folded_offset,
                                                   std::size_t folded_length);

// Whether the code point is a control character (Unicode's category Cc).
bool IsControlCharacter(char32_t c);
