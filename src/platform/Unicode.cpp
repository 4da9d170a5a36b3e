#include "Unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Windows-1252's characters for the bytes 0x80 to 0x9F.
constexpr char32_t Upper[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr char32_t EndOfFileMark = 26;
constexpr char32_t Invalid = 0xFFFFFFFF;

// Letters that are a base letter with a stroke or the like, which Unicode gives no
// decomposition: the code page's letter without it.
constexpr struct {
  char32_t letter;
  char base;
} Stroked[] = {
    {0x0141, 'L'}, {0x0142, 'l'}, {0x0110, 'D'}, {0x0111, 'd'}, {0x0126, 'H'}, {0x0127, 'h'},
    {0x0131, 'i'}, {0x013F, 'L'}, {0x0140, 'l'}, {0x0166, 'T'}, {0x0167, 't'}, {0x0180, 'b'},
    {0x01B5, 'Z'}, {0x01B6, 'z'}, {0x0197, 'I'}, {0x0268, 'i'},
};

// The byte for c, or -1 when the code page has none.
int ByteFor(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (Upper[i] == c) return 0x80 + i;
  return -1;
}

void AppendUtf8(char32_t c, std::string& out) {
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

// The code point at text[at], and how many bytes it takes; Invalid and 1 for a byte that
// begins no valid sequence.
char32_t Next(std::string_view text, std::size_t at, std::size_t* length) {
  utf8proc_int32_t c = 0;
  const utf8proc_ssize_t n =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                       static_cast<utf8proc_ssize_t>(text.size() - at), &c);
  if (n <= 0 || c < 0) {
    *length = 1;
    return Invalid;
  }
  *length = static_cast<std::size_t>(n);
  return static_cast<char32_t>(c);
}

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  points.reserve(text.size());
  for (std::size_t at = 0, length = 0; at < text.size(); at += length)
    points.push_back(Next(text, at, &length));
  return points;
}

bool IsMark(char32_t c) {
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
         category == UTF8PROC_CATEGORY_ME;
}

// The code points c decomposes into, canonically or (compatibility) by its compatibility form
// too, marks stripped.
std::vector<char32_t> Unmarked(char32_t c, bool compatibility) {
  utf8proc_int32_t parts[32];
  int boundclass = 0;
  const utf8proc_ssize_t n = utf8proc_decompose_char(
      static_cast<utf8proc_int32_t>(c), parts, 32,
      static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | (compatibility ? UTF8PROC_COMPAT : 0)),
      &boundclass);
  std::vector<char32_t> kept;
  for (utf8proc_ssize_t i = 0; i < n && i < 32; ++i)
    if (!IsMark(static_cast<char32_t>(parts[i]))) kept.push_back(static_cast<char32_t>(parts[i]));
  return kept;
}

// The bytes of one grapheme cluster of code points, or nothing when the code page cannot
// hold it: each of its characters, marks stripped, or its one compatibility character.
bool ClusterBytes(const char32_t* cluster, std::size_t size, std::string& bytes) {
  std::string held;
  for (std::size_t i = 0; i < size; ++i) {
    const char32_t c = cluster[i];
    if (c == Invalid) return false;
    if (int byte = ByteFor(c); byte >= 0) {
      if (c != EndOfFileMark) held += static_cast<char>(byte);
      continue;
    }
    if (IsMark(c)) continue;
    std::vector<char32_t> base = Unmarked(c, false);
    if (base.size() != 1 || ByteFor(base[0]) < 0) base = Unmarked(c, true);
    if (base.size() == 1 && ByteFor(base[0]) >= 0 && base[0] != EndOfFileMark) {
      held += static_cast<char>(ByteFor(base[0]));
      continue;
    }
    bool found = false;
    for (const auto& u : Stroked)
      if (u.letter == c) {
        held += u.base;
        found = true;
      }
    if (!found) return false;
  }
  bytes += held;
  return true;
}

// Calls each(start, size) for each grapheme cluster of points, in order.
template <class Each>
void ForEachCluster(const std::vector<char32_t>& points, Each each) {
  std::size_t start = 0;
  utf8proc_int32_t state = 0;
  for (std::size_t i = 1; i <= points.size(); ++i) {
    const bool boundary =
        i == points.size() || points[i - 1] == Invalid || points[i] == Invalid ||
        utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(points[i - 1]),
                                         static_cast<utf8proc_int32_t>(points[i]), &state);
    if (!boundary) continue;
    each(start, i - start);
    start = i;
    state = 0;
  }
}

// Whether text is ASCII alone, as the most of every book is: it is its own UTF-8, its own
// Windows-1252 form, one code point a byte.
bool IsAscii(std::string_view text) {
  // Eight bytes at a time: a start reads every byte of the book.
  constexpr std::uint64_t HighBits = 0x8080808080808080ull;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    if (word & HighBits) return false;
  }
  for (; at < text.size(); ++at)
    if (static_cast<unsigned char>(text[at]) >= 0x80) return false;
  return true;
}

struct FreeDeleter {
  void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};

// utf8 in its composed form (NFC); as it is when it is no valid UTF-8.
std::string Composed(std::string_view utf8) {
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                   static_cast<utf8proc_ssize_t>(utf8.size()), &composed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owned(composed);
  if (n < 0) return std::string(utf8);
  return std::string(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(n));
}

}  // namespace

std::string Windows1252ToUtf8(std::string&& bytes) {
  if (IsAscii(bytes)) return std::move(bytes);
  return Windows1252ToUtf8(std::string_view(bytes));
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size());
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x80)
      text += byte;
    else
      AppendUtf8(b < 0xA0 ? Upper[b - 0x80] : char32_t{b}, text);
  }
  return text;
}

bool IsAsciiText(std::string_view text) {
  return IsAscii(text);
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0, length = 0; at < bytes.size(); at += length)
    if (Next(bytes, at, &length) == Invalid) return false;
  return true;
}

std::size_t CodePointCount(std::string_view utf8) {
  if (IsAscii(utf8)) return utf8.size();
  std::size_t count = 0;
  for (std::size_t at = 0, length = 0; at < utf8.size(); at += length, ++count)
    Next(utf8, at, &length);
  return count;
}

std::string CutToCodePoints(std::string_view utf8, std::size_t count) {
  // Byte offsets of every code point, so that a cluster's end is known in bytes.
  std::vector<std::size_t> offsets;
  std::vector<char32_t> points;
  for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
    offsets.push_back(at);
    points.push_back(Next(utf8, at, &length));
  }
  if (points.size() <= count) return std::string(utf8);
  offsets.push_back(utf8.size());
  std::size_t end = 0;
  ForEachCluster(points, [&](std::size_t start, std::size_t size) {
    if (start + size <= count) end = start + size;
  });
  return std::string(utf8.substr(0, offsets[end]));
}

std::string FallbackOf(std::string_view utf8) {
  if (IsAscii(utf8) && utf8.find(static_cast<char>(EndOfFileMark)) == std::string_view::npos)
    return std::string(utf8);
  std::string bytes;
  bytes.reserve(utf8.size());
  // Composed first, so that a letter typed as a base and a mark the code page holds as one
  // letter is kept; unless composing makes the text longer, as it may for a few scripts.
  const std::string composed = Composed(utf8);
  const std::vector<char32_t> points =
      CodePoints(CodePointCount(composed) <= CodePointCount(utf8) ? composed : utf8);
  ForEachCluster(points, [&](std::size_t start, std::size_t size) {
    if (!ClusterBytes(points.data() + start, size, bytes)) bytes += '?';
  });
  return bytes;
}

bool FilesHoldExactly(std::string_view utf8) {
  return Windows1252ToUtf8(FallbackOf(utf8)) == utf8;
}

std::string FoldForSearch(std::string_view utf8) {
  // ASCII folds to its lower case alone.
  if (IsAscii(utf8)) {
    std::string folded(utf8);
    for (char& c : folded)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return folded;
  }
  utf8proc_uint8_t* folded = nullptr;
  const utf8proc_ssize_t n = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
      static_cast<utf8proc_ssize_t>(utf8.size()), &folded,
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE |
                                     UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK | UTF8PROC_IGNORE));
  std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owned(folded);
  if (n < 0) return IsValidUtf8(utf8) ? std::string(utf8) : FoldForSearch(Windows1252ToUtf8(utf8));
  return std::string(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(n));
}

std::size_t OriginOfFolded(std::string_view utf8, std::size_t folded_offset) {
  std::size_t folded = 0;
  for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
    Next(utf8, at, &length);
    folded += FoldForSearch(utf8.substr(at, length)).size();
    if (folded > folded_offset) return at;
  }
  return utf8.size();
}

std::pair<std::size_t, std::size_t> OriginOfFolded(std::string_view utf8, std::size_t folded_offset,
                                                   std::size_t folded_length) {
  // ASCII folds byte for byte.
  if (IsAscii(utf8))
    return {std::min(folded_offset, utf8.size()),
            std::min(folded_offset + folded_length, utf8.size())};
  const std::size_t folded_end = folded_offset + folded_length;
  std::size_t folded = 0, first = std::string_view::npos;
  for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
    Next(utf8, at, &length);
    const std::size_t here = FoldForSearch(utf8.substr(at, length)).size();
    if (first == std::string_view::npos && folded + here > folded_offset) first = at;
    if (first != std::string_view::npos && here > 0 && folded >= folded_end) return {first, at};
    folded += here;
  }
  return {std::min(first, utf8.size()), utf8.size()};
}

bool IsControlCharacter(char32_t c) {
  return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_CC;
}
