#include "EntrySidecar.h"

#include <random>

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/FileSnapshot.h"
#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/TextFile.h"
#include "platform/TextHelpers.h"
#include "platform/Unicode.h"

namespace {

constexpr std::string_view FormatLine = "snipcard entries 1";
constexpr std::string_view CommentLine =
    "# Written by Snipcard beside scard.txt: each entry's identity, and its text where "
    "scard.txt cannot hold it. Do not edit.";
constexpr std::string_view SeparatorLine = "previous";
constexpr std::string_view CurrentSection = "current";
constexpr std::string_view PreviousSection = "previous";
constexpr std::size_t LineLimit = std::size_t{64} * 1024;
constexpr std::size_t HexDigits = 16;
constexpr std::size_t ReadChunk = 1 << 16;
constexpr char TAB = '\t';
constexpr char LF = '\n';
constexpr char CR = '\r';

// The check of a record line's content in its section.
std::uint64_t LineCheck(std::string_view section, std::string_view content) {
  ContentHash hash;
  hash.Add(FormatLine.data(), FormatLine.size());
  hash.Add(&LF, 1);
  hash.Add(section.data(), section.size());
  hash.Add(&LF, 1);
  hash.Add(content.data(), content.size());
  return hash.Value();
}

void AppendHex(std::string& out, std::uint64_t value) {
  static constexpr char Digits[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out += Digits[(value >> shift) & 0xf];
}

// Exactly sixteen lower-case hex digits: the one spelling the writer gives a value.
bool ParseHex(std::string_view text, std::uint64_t& value) {
  if (text.size() != HexDigits) return false;
  value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

bool ParseNumber(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && !text.empty();
}

void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case TAB:
        out += "\\t";
        break;
      case CR:
        out += "\\r";
        break;
      case LF:
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
}

// The text that field spells; false on a backslash that starts no escape.
bool Unescape(std::string_view field, std::string& text) {
  text.clear();
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      text += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\':
        text += '\\';
        break;
      case 't':
        text += TAB;
        break;
      case 'r':
        text += CR;
        break;
      case 'n':
        text += LF;
        break;
      default:
        return false;
    }
  }
  return true;
}

std::string RecordLine(std::string_view section, const SidecarRecord& record) {
  std::string line = DecimalText(record.number);
  line += TAB;
  AppendHex(line, record.id);
  line += TAB;
  AppendHex(line, record.hash);
  if (record.has_text) {
    line += TAB;
    AppendEscaped(line, record.title);
    line += TAB;
    AppendEscaped(line, record.body);
  }
  std::uint64_t check = LineCheck(section, line);
  line += TAB;
  AppendHex(line, check);
  return line;
}

// The record that line spells in section, when it passes its check and every field reads.
bool ParseRecord(std::string_view section, std::string_view line, SidecarRecord& record) {
  std::size_t last = line.rfind(TAB);
  std::uint64_t check;
  if (last == std::string_view::npos || !ParseHex(line.substr(last + 1), check)) return false;
  std::string_view content = line.substr(0, last);
  if (LineCheck(section, content) != check) return false;

  std::string_view fields[5];
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    std::size_t tab = content.find(TAB, start);
    if (count == std::size(fields)) return false;
    fields[count++] = content.substr(start, tab == std::string_view::npos ? tab : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count != 3 && count != 5) return false;
  record = {};
  if (!ParseNumber(fields[0], record.number) || !ParseHex(fields[1], record.id) || record.id == 0 ||
      !ParseHex(fields[2], record.hash))
    return false;
  record.has_text = count == 5;
  if (!record.has_text) return true;
  return Unescape(fields[3], record.title) && Unescape(fields[4], record.body) &&
         IsValidUtf8(record.title) && IsValidUtf8(record.body);
}

// Sorts the lines of a sidecar into its records, the separator moving on to the previous ones.
class SidecarLines {
 public:
  void Take(std::string_view line) {
    if (!line.empty() && line.back() == CR) line.remove_suffix(1);
    if (line == SeparatorLine) {
      previous_ = true;
      return;
    }
    SidecarRecord record;
    std::string_view section = previous_ ? PreviousSection : CurrentSection;
    if (ParseRecord(section, line, record))
      (previous_ ? sidecar_.previous : sidecar_.current).push_back(std::move(record));
  }
  Sidecar& Read() { return sidecar_; }

 private:
  Sidecar sidecar_;
  bool previous_ = false;
};

}  // namespace

std::uint64_t EntryHash(std::string_view title, std::string_view body) {
  // The title's length first, in a byte order of its own: a title may hold any byte, so no
  // separator could tell where it ends.
  unsigned char length[8];
  std::uint64_t size = title.size();
  for (unsigned char& byte : length) {
    byte = static_cast<unsigned char>(size & 0xff);
    size >>= 8;
  }
  ContentHash hash;
  hash.Add(reinterpret_cast<const char*>(length), sizeof length);
  hash.Add(title.data(), title.size());
  hash.Add(body.data(), body.size());
  return hash.Value();
}

Sidecar ReadSidecar(const DataFolder& folder, const std::string& name) {
  FileSystem& fs = folder.Files();
  const std::string path = folder.File(name);
  Descriptor file(fs, OpenRegularFile(fs, path, O_RDONLY | O_CLOEXEC, 0));
  if (file.Fd() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    ThrowFileError("open", path, errno);
  }
  SidecarLines lines;
  // A line past the limit is dropped as it comes, never gathered.
  std::string line, chunk(ReadChunk, '\0');
  bool overlong = false;
  for (;;) {
    ssize_t got = fs.Read(file.Fd(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowFileError("read", path, errno);
    if (got == 0) break;
    std::string_view rest(chunk.data(), static_cast<std::size_t>(got));
    while (!rest.empty()) {
      std::size_t lf = rest.find(LF);
      std::string_view piece = rest.substr(0, lf);
      overlong = overlong || line.size() + piece.size() > LineLimit;
      if (!overlong) line += piece;
      if (lf == std::string_view::npos) break;
      if (!overlong) lines.Take(line);
      line.clear();
      overlong = false;
      rest.remove_prefix(lf + 1);
    }
  }
  // A last line without its LF is kept only when its check shows it whole.
  if (!overlong && !line.empty()) lines.Take(line);
  return std::move(lines.Read());
}

void WriteSidecar(const DataFolder& folder, const Sidecar& sidecar) {
  // TextFileWriter ends each line it is given in CR LF: the file goes to it as one line whose
  // inner lines end in LF.
  std::string text;
  auto add = [&](std::string_view line) {
    text += line;
    text += LF;
  };
  add(FormatLine);
  add(CommentLine);
  for (const SidecarRecord& record : sidecar.current) add(RecordLine(CurrentSection, record));
  add(SeparatorLine);
  for (const SidecarRecord& record : sidecar.previous) add(RecordLine(PreviousSection, record));
  text.pop_back();
  TextFileWriter file(folder.Files());
  file.Rewrite(folder.File(SidecarFileName));
  file.WriteLine(text);
  file.Close();
}

const SidecarRecord* FindRecord(const Sidecar& sidecar, int number, std::uint64_t hash) {
  for (const auto* records : {&sidecar.current, &sidecar.previous})
    for (const SidecarRecord& record : *records)
      if (record.number == number && record.hash == hash) return &record;
  const SidecarRecord* only = nullptr;
  for (const auto* records : {&sidecar.current, &sidecar.previous}) {
    for (const SidecarRecord& record : *records) {
      if (record.hash != hash) continue;
      if (only) return nullptr;
      only = &record;
    }
  }
  return only;
}

std::uint64_t NewEntryId() {
  static std::mt19937_64 random{std::random_device{}()};
  std::uint64_t id = 0;
  while (id == 0) id = random();
  return id;
}

namespace {

// Of the entry's text exactly as the export writes it into scard.txt: the body's form without
// the blanks it may end in (a body ending in U+202F ends in a space there).
std::uint64_t HashOf(const EntrySlot& slot) {
  return EntryHash(FallbackOf(slot.title), TrimRight(FallbackOf(slot.body)));
}

}  // namespace

SidecarRecord RecordOf(int number, const EntrySlot& slot) {
  SidecarRecord record;
  record.number = number;
  record.id = slot.id ? slot.id : NewEntryId();
  record.hash = HashOf(slot);
  record.has_text = !FilesHoldExactly(slot.title) || !FilesHoldExactly(StoredBody(slot));
  if (record.has_text) {
    record.title = slot.title;
    record.body = StoredBody(slot);
  }
  return record;
}

EntrySlot WithSidecarText(const Sidecar& sidecar, int number, EntrySlot slot) {
  const SidecarRecord* record = sidecar.current.empty() && sidecar.previous.empty()
                                    ? nullptr
                                    : FindRecord(sidecar, number, HashOf(slot));
  if (!record) {
    slot.id = NewEntryId();
    return slot;
  }
  if (record->has_text) slot = MakeSlot(record->title, record->body);
  slot.id = record->id;
  return slot;
}
