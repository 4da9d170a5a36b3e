#include "EntryTextFile.h"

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

// Characters a to b of line (1-based), as far as they exist.
std::string_view Part(std::string_view line, std::size_t a, std::size_t b) {
  if (a > line.size()) return {};
  return line.substr(a - 1, b - a + 1);
}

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

// Follows the bytes above 127 of a file, line by line: whether every one of them belongs to a
// well-formed UTF-8 sequence (no overlong form, no surrogate, nothing past U+10FFFF). A
// Windows-1252 text almost never passes: its accented letters stand alone, between ASCII.
class Utf8Watch {
 public:
  void See(std::string_view line);
  bool LooksLikeUtf8() const { return seen_ && well_formed_; }

 private:
  bool seen_ = false;
  bool well_formed_ = true;
};

void Utf8Watch::See(std::string_view line) {
  if (!well_formed_) return;
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  const auto* end = p + line.size();
  // Most lines are ASCII throughout, which a pass over eight bytes at a time tells, the last
  // eight overlapping: the import sees every line of a large book.
  std::uint64_t any = 0, word;
  std::size_t size = line.size(), i = 0;
  for (; i + sizeof word <= size; i += sizeof word) {
    std::memcpy(&word, p + i, sizeof word);
    any |= word;
  }
  if (size >= sizeof word) {
    std::memcpy(&word, end - sizeof word, sizeof word);
    any |= word;
  } else {
    for (; i < size; ++i) any |= p[i];
  }
  if (!(any & 0x8080808080808080u)) return;
  while (p < end) {
    unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    seen_ = true;
    long length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the byte after the lead
    if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      if (lead == 0xe0) low = 0xa0;
      if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;
    }
    bool whole = length > 0 && end - p >= length && p[1] >= low && p[1] <= high;
    for (long k = 2; whole && k < length; ++k) whole = p[k] >= 0x80 && p[k] <= 0xbf;
    if (!whole) {
      well_formed_ = false;
      return;
    }
    p += length;
  }
}

// An open descriptor, closed on every way out without reporting, so that the error shown
// stays the one that ended the work.
class Descriptor {
 public:
  Descriptor(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) fs_.Close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Fd() const { return fd_; }

 private:
  FileSystem& fs_;
  int fd_;
};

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
                                       const std::function<bool()>& may_replace) {
  TextFileWriter file(folder.Files());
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
  if (!file.Close(may_replace)) return std::nullopt;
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
    int fd = fs.Open(copy, O_WRONLY | O_CREAT | O_EXCL, 0600);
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
  std::string path = folder.File(EntryTextFileName);
  if (!FileExists(folder.Files(), path)) return false;
  ImportFindings unused;
  ImportFindings& findings = found ? *found : unused;
  findings = {};
  TextFileReader file(folder.Files());
  file.Open(path);
  findings.size = file.Size();
  // The slots handed out, kept, take about as many bytes as the file.
  MakeHeapRoom(static_cast<std::size_t>(file.Size()));
  Utf8Watch utf8;
  auto next = [&] {
    std::string_view line = file.NextLine();
    utf8.See(line);
    return line;
  };
  next();
  next();
  int announced = LenientInteger(Characters(std::string(next()), CountFirst, CountLast));

  // Entries past the count are read as the others are, to tell what the book leaves out, but
  // not kept; blank lines at the end of the file are no entry.
  for (int n = 0; !file.AtEnd(); ++n) {
    bool keep = announced < 1 || n < announced;
    bool blank = true;
    std::string title, body;
    auto take = [&](std::string_view line, std::size_t first, std::size_t last, int& cuts,
                    std::string& into) {
      blank = blank && line.empty();
      if (!keep) return;
      into += Part(line, first, last);
      if (HoldsTextFrom(line, last)) ++cuts;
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
    if (HoldsTextFrom(body, BodyCapacity)) ++findings.long_bodies;
    add(MakeSlot(Windows1252ToUtf8(std::move(title)), Windows1252ToUtf8(std::move(body))));
  }
  file.Close();
  findings.looks_like_utf8 = utf8.LooksLikeUtf8();
  return true;
}
