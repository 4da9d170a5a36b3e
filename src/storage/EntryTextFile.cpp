#include "EntryTextFile.h"

#include "EntrySidecar.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/HeapRoom.h"
#include "platform/IoError.h"
#include "platform/TextFile.h"
#include "platform/TextHelpers.h"
#include "platform/Unicode.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr long CountFirst = 18, CountLast = 27;
constexpr long TitleFirst = 11, TitleLast = 90;
constexpr long PieceFirst = 11, PieceLast = 110;
constexpr std::size_t CopyChunk = 1 << 16;
constexpr int MostCopyNames = 100;

// Whether text from index from on holds a character above code 32: what a cut there loses.
bool HoldsTextFrom(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) > ' ') return true;
  return false;
}

// Whether bytes hold a byte above 127 and every one of them belongs to a well-formed UTF-8
// sequence (no overlong form, no surrogate, nothing past U+10FFFF). A Windows-1252 text almost
// never passes: its accented letters stand alone, between ASCII.
bool LooksLikeUtf8(std::string_view bytes) {
  return !IsAsciiText(bytes) && IsValidUtf8(bytes);
}

void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xc0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xe0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    text += static_cast<char>(0xf0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (c & 0x3f));
  }
}

// UTF-16 bytes (without their byte-order mark) as UTF-8. A surrogate without its partner, and
// an odd byte at the end, become U+FFFD: the rest of the text stays readable.
std::string Utf16ToUtf8(std::string_view bytes, bool little_endian) {
  constexpr char32_t Replacement = 0xfffd;
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 2);
  auto unit = [&](std::size_t at) -> char32_t {
    auto byte = [&](std::size_t i) {
      return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]));
    };
    return little_endian ? byte(at) | byte(at + 1) << 8 : byte(at) << 8 | byte(at + 1);
  };
  std::size_t i = 0;
  for (; i + 2 <= bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xd800 && c <= 0xdbff && i + 4 <= bytes.size()) {
      char32_t low = unit(i + 2);
      if (low >= 0xdc00 && low <= 0xdfff) {
        AppendUtf8(text, 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(text, c >= 0xd800 && c <= 0xdfff ? Replacement : c);
  }
  if (i < bytes.size()) AppendUtf8(text, Replacement);
  return text;
}

// The file's bytes as the lines are read from them: Windows-1252 bytes as they are, UTF-8 and
// UTF-16 as UTF-8 without a byte-order mark, ending before the first character 26. found learns
// the form. ours: the file is Snipcard's own, with the sidecar beside it, and in the designed
// form whatever its bytes look like: a title typed as "Ã©" is stored as the bytes of UTF-8's "é".
std::string ReadingForm(std::string bytes, ImportFindings& found, bool ours) {
  constexpr char EndOfFileMark = 26;
  auto starts = [&](std::string_view mark) { return std::string_view(bytes).starts_with(mark); };
  std::string text;
  if (starts("\xff\xfe") || starts("\xfe\xff")) {
    found.form = starts("\xff\xfe") ? TextForm::Utf16LE : TextForm::Utf16BE;
    text = Utf16ToUtf8(std::string_view(bytes).substr(2), found.form == TextForm::Utf16LE);
  } else {
    text = std::move(bytes);
  }
  if (std::size_t mark = text.find(EndOfFileMark); mark != std::string::npos) text.resize(mark);
  if (found.form == TextForm::Windows1252 && !ours && LooksLikeUtf8(text)) {
    found.form = TextForm::Utf8;
    if (text.starts_with("\xef\xbb\xbf")) text.erase(0, 3);
  }
  found.lf_lines = text.find(CR) == std::string::npos && text.find(LF) != std::string::npos;
  return text;
}

// The lines of a text in memory, by the rules of TextFileReader, or, with lf_lines, each
// ending at LF. Reading at the end yields an empty line.
class TextLines {
 public:
  TextLines(std::string_view text, bool lf_lines) : text_(text), lf_lines_(lf_lines) {}
  bool AtEnd() const { return position_ >= text_.size(); }
  std::string_view NextLine() {
    const std::size_t begin = std::min(position_, text_.size());
    std::size_t end = text_.find(lf_lines_ ? LF : CR, begin);
    if (end == std::string_view::npos) end = text_.size();
    position_ = end + 1;
    if (!lf_lines_ && position_ < text_.size() && text_[position_] == LF) ++position_;
    return text_.substr(begin, end - begin);
  }

 private:
  std::string_view text_;
  bool lf_lines_;
  std::size_t position_ = 0;
};

// Where the first count characters of text end: its bytes, or its code points of UTF-8 as
// MakeSlot cuts them, never inside a character as the user sees it.
std::size_t CharactersEnd(std::string_view text, std::size_t count, bool utf8) {
  if (text.size() <= count) return text.size();
  return utf8 ? CutToCodePoints(text, count).size() : count;
}

// Where the first count code points of utf8 end.
std::size_t CodePointsEnd(std::string_view utf8, std::size_t count) {
  std::size_t at = 0;
  for (; at < utf8.size() && count > 0; --count) do
      ++at;
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xc0) == 0x80);
  return at;
}

// Appends what is left to read of fd to bytes; false, with errno set, when a read fails.
bool ReadRest(FileSystem& fs, int fd, std::string& bytes) {
  for (;;) {
    std::size_t had = bytes.size();
    bytes.resize(had + CopyChunk);
    ssize_t n = fs.Read(fd, bytes.data() + had, CopyChunk);
    bytes.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n <= 0) return n == 0;
  }
}

// Whether path names a regular file holding exactly bytes; a file that cannot be read is not.
bool HoldsExactly(FileSystem& fs, const std::string& path, const std::string& bytes) {
  struct stat info;
  if (fs.LinkStat(path, &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size != static_cast<off_t>(bytes.size()))
    return false;
  Descriptor file(fs, OpenRegularFile(fs, path, O_RDONLY, 0));
  std::string held;
  held.reserve(bytes.size());
  return file.Fd() >= 0 && ReadRest(fs, file.Fd(), held) && held == bytes;
}

// now as local time, YYYYMMDD-HHMMSS.
std::string StampOf(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return std::string(text, length);
}

bool StartsWithMarker(std::string_view text, std::size_t at, std::size_t end) {
  if (end - at < MarkerLength) return false;
  std::string_view head = text.substr(at, MarkerLength);
  return head == EndMarker || head == BodyMarker;
}

// The first place in [begin, end) where a physical line begins after a line break and
// starts with a marker, or end when there is none. The reader ends a line at CR or CR LF.
std::size_t FirstMarkerLine(std::string_view body, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    const void* cr = std::memchr(body.data() + i, CR, end - i);
    if (!cr) break;
    i = static_cast<std::size_t>(static_cast<const char*>(cr) - body.data());
    std::size_t start = i + 1;
    if (start < end && body[start] == LF) ++start;
    if (start < end && StartsWithMarker(body, start, end)) return start;
  }
  return end;
}

// Calls piece(text) for every piece that is written as a body line, in order.
template <class Piece>
void ForEachBodyPiece(std::string_view body, Piece piece) {
  std::size_t position = 0;
  for (;;) {
    bool full = body.size() - position >= BodyPieceLength;
    std::size_t end = full ? position + BodyPieceLength : body.size();
    if (full && end < body.size() && body[end - 1] == CR && body[end] == LF) --end;
    std::size_t cut = FirstMarkerLine(body, position, end);
    piece(body.substr(position, cut - position));
    position = cut;
    if (!full && cut == end) return;
  }
}

}  // namespace

std::vector<std::string> BodyPieces(const std::string& body) {
  std::vector<std::string> pieces;
  ForEachBodyPiece(body, [&](std::string_view piece) { pieces.emplace_back(piece); });
  return pieces;
}

std::optional<FileSnapshot> ExportText(const DataFolder& folder, const std::string& revision,
                                       int count, const SlotAt& slot,
                                       const std::function<bool()>& may_replace,
                                       const TextFileWriter::ExpectOld& expect_old,
                                       const TextPlace& place) {
  TextFileWriter file(folder.Files());
  if (place.folder)
    file.Rewrite(*place.folder, place.name);
  else
    file.Rewrite(folder.File(EntryTextFileName));
  file.WriteLine(HeaderLine);
  file.WriteLine(RevisionPrefix, revision);
  file.WriteLine(CountPrefix, DecimalText(count) + "      ");
  for (int i = 1; i <= count; ++i) {
    const EntrySlot& entry = *slot(i);
    file.WriteLine(TitleMarker, FallbackOf(entry.title));
    // The body as it reads back.
    const std::string body = FallbackOf(entry.body);
    ForEachBodyPiece(TrimmedRight(body),
                     [&](std::string_view piece) { file.WriteLine(BodyMarker, piece); });
    file.WriteLine(EndMarker);
  }
  if (!file.Close(may_replace, expect_old)) return std::nullopt;
  return file.Written();
}

std::string SetAsideTextFile(const DataFolder& folder) {
  FileSystem& fs = folder.Files();
  const std::string link = folder.File(EntryTextFileName);
  // A scard.txt that links into a synced folder stays a link: the file it names is set aside
  // beside itself, and the book written next takes its place there.
  const std::string path = ResolveLinks(fs, link);
  for (int n = 1;; ++n) {
    std::string kept = path + ".bak" + (n > 1 ? DecimalText(n) : "");
    struct stat info;
    if (fs.LinkStat(kept, &info) == 0) continue;
    if (fs.Rename(path, kept) != 0) ThrowFileError("rename", link, errno);
    return path == link ? kept.substr(folder.File("").size()) : kept;
  }
}

std::string KeepTextFileCopy(const DataFolder& folder, std::time_t now) {
  FileSystem& fs = folder.Files();
  const std::string path = folder.File(EntryTextFileName);
  struct stat info;
  std::string bytes;
  {
    Descriptor source(fs, OpenRegularFile(fs, path, O_RDONLY, 0, &info));
    if (source.Fd() < 0) ThrowFileError("open", path, errno);
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    if (!ReadRest(fs, source.Fd(), bytes)) ThrowFileError("read", path, errno);
  }
  // A start that finds the same file again, the user having changed nothing since, keeps no
  // second copy of it.
  const std::string prefix = std::string(EntryTextFileName) + ".bak-";
  std::vector<std::string> names;
  if (fs.ListFolder(folder.Path(), &names)) {
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
      if (name.starts_with(prefix) && HoldsExactly(fs, folder.File(name), bytes)) return name;
  }
  const std::string stem = prefix + StampOf(now);
  for (int n = 1;; ++n) {
    std::string name = stem + (n > 1 ? "-" + DecimalText(n) : "");
    std::string copy = folder.File(name);
    int fd = fs.Open(copy, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST && n < MostCopyNames) continue;
    if (fd < 0) ThrowFileError("open", copy, errno);
    // The copy's name reaches the disk with the next rewrite of scard.txt, which syncs the
    // folder: before that, the file it copies is still there.
    int error = 0;
    const char* failed = "fchmod";
    if (fs.ChangeMode(fd, info.st_mode & 0777) != 0) error = errno;
    for (std::size_t done = 0; error == 0 && done < bytes.size();) {
      failed = "write";
      ssize_t written = fs.Write(fd, bytes.data() + done, bytes.size() - done);
      if (written <= 0)
        error = written < 0 ? errno : ENOSPC;
      else
        done += static_cast<std::size_t>(written);
    }
    if (error == 0 && fs.Sync(fd) != 0) {
      error = errno;
      failed = "fsync";
    }
    if (fs.Close(fd) != 0 && error == 0) {
      error = errno;
      failed = "close";
    }
    if (error == 0) return name;
    fs.Unlink(copy);
    ThrowFileError(failed, copy, error);
  }
}

std::optional<std::vector<EntrySlot>> ImportText(const DataFolder& folder, ImportFindings* found) {
  std::vector<EntrySlot> slots;
  if (!ImportText(
          folder, [&](EntrySlot&& slot) { slots.push_back(std::move(slot)); }, found))
    return std::nullopt;
  return slots;
}

bool ImportText(const DataFolder& folder, const std::function<void(EntrySlot&& slot)>& add,
                ImportFindings* found) {
  return ImportTextFile(folder, EntryTextFileName,
                        FileExists(folder.Files(), folder.File(SidecarFileName)), add, found);
}

bool ImportTextFile(const DataFolder& folder, const std::string& name, bool ours,
                    const std::function<void(EntrySlot&& slot)>& add, ImportFindings* found) {
  FileSystem& fs = folder.Files();
  std::string path = folder.File(name);
  if (!FileExists(fs, path)) return false;
  ImportFindings unused;
  ImportFindings& findings = found ? *found : unused;
  findings = {};
  std::string bytes;
  {
    struct stat info;
    Descriptor file(fs, OpenRegularFile(fs, path, O_RDONLY, 0, &info));
    if (file.Fd() < 0) ThrowFileError("open", path, errno);
    findings.size = info.st_size;
    // The slots handed out, kept, take about as many bytes as the file.
    MakeHeapRoom(static_cast<std::size_t>(info.st_size));
    bytes.reserve(static_cast<std::size_t>(info.st_size) + CopyChunk);
    if (!ReadRest(fs, file.Fd(), bytes)) ThrowFileError("read", path, errno);
  }
  const std::string text = ReadingForm(std::move(bytes), findings, ours);
  const bool utf8 = findings.form != TextForm::Windows1252;
  TextLines file(text, findings.lf_lines);
  auto next = [&] { return file.NextLine(); };
  next();
  next();
  int announced = LenientInteger(Characters(std::string(next()), CountFirst, CountLast));

  // Entries past the count are read as the others are, to tell what the book leaves out, but
  // not kept; blank lines at the end of the file are no entry.
  for (int n = 0; !file.AtEnd(); ++n) {
    bool keep = announced < 1 || n < announced;
    bool blank = true;
    std::string title, body;
    // Characters first to last of line (1-based), as far as they exist.
    auto take = [&](std::string_view line, std::size_t first, std::size_t last, int& cuts,
                    std::string& into) {
      blank = blank && line.empty();
      if (!keep) return;
      const std::size_t begin =
          utf8 ? CodePointsEnd(line, first - 1) : std::min(first - 1, line.size());
      const std::string_view rest = line.substr(begin);
      const std::size_t end = begin + CharactersEnd(rest, last - first + 1, utf8);
      into += line.substr(begin, end - begin);
      if (HoldsTextFrom(line, end)) ++cuts;
    };
    take(next(), TitleFirst, TitleLast, findings.long_titles, title);
    if (keep) body.reserve(BodyCapacity + 4);
    take(next(), PieceFirst, PieceLast, findings.long_body_lines, body);
    while (!file.AtEnd()) {
      std::string_view line = next();
      std::string_view head = line.substr(0, MarkerLength);
      if (head == EndMarker) break;
      if (head == BodyMarker) {
        take(line, PieceFirst, PieceLast, findings.long_body_lines, body);
      } else {
        if (keep) body += "\r\n";
        take(line, 1, BodyPieceLength, findings.long_body_lines, body);
      }
    }
    if (!keep) {
      if (!blank) ++findings.entries_past_count;
      continue;
    }
    if (HoldsTextFrom(body, CharactersEnd(body, BodyCapacity, utf8))) ++findings.long_bodies;
    add(utf8 ? MakeSlot(std::move(title), std::move(body))
             : MakeSlot(Windows1252ToUtf8(std::move(title)), Windows1252ToUtf8(std::move(body))));
  }
  return true;
}
