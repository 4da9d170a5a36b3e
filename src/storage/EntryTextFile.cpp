#include "EntryTextFile.h"

#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/TextFile.h"
#include "platform/TextHelpers.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr long CountFirst = 18, CountLast = 27;
constexpr long TitleFirst = 11, TitleLast = 90;
constexpr long PieceFirst = 11, PieceLast = 110;

bool StartsWithMarker(const std::string& text, std::size_t at, std::size_t end) {
  if (end - at < MarkerLength) return false;
  std::string_view head(text.data() + at, MarkerLength);
  return head == EndMarker || head == BodyMarker;
}

// The first place in [begin, end) where a physical line begins after a line break and
// starts with a marker, or end when there is none. The reader ends a line at CR or CR LF.
std::size_t FirstMarkerLine(const std::string& body, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    if (body[i] != CR) continue;
    std::size_t start = i + 1;
    if (start < end && body[start] == LF) ++start;
    if (start < end && StartsWithMarker(body, start, end)) return start;
  }
  return end;
}

}  // namespace

std::vector<std::string> BodyPieces(const std::string& body) {
  std::vector<std::string> pieces;
  std::size_t position = 0;
  for (;;) {
    bool full = body.size() - position >= BodyPieceLength;
    std::size_t end = full ? position + BodyPieceLength : body.size();
    if (full && end < body.size() && body[end - 1] == CR && body[end] == LF) --end;
    std::size_t cut = FirstMarkerLine(body, position, end);
    pieces.push_back(body.substr(position, cut - position));
    position = cut;
    if (!full && cut == end) return pieces;
  }
}

void ExportText(const std::string& revision, int count, const SlotAt& slot) {
  TextFileWriter file;
  file.Rewrite(EntryTextFileName);
  file.WriteLine(HeaderLine);
  file.WriteLine(RevisionPrefix + revision);
  file.WriteLine(CountPrefix + DecimalText(count) + "      ");
  for (int i = 1; i <= count; ++i) {
    const EntrySlot& entry = *slot(i);
    file.WriteLine(TitleMarker + entry.title);
    for (const std::string& piece : BodyPieces(StoredBody(entry)))
      file.WriteLine(BodyMarker + piece);
    file.WriteLine(EndMarker);
  }
  file.Close();
}

std::string SetAsideTextFile() {
  for (int n = 1;; ++n) {
    std::string name = std::string(EntryTextFileName) + ".bak" + (n > 1 ? DecimalText(n) : "");
    struct stat info;
    if (Files().LinkStat(name, &info) == 0) continue;
    if (Files().Rename(EntryTextFileName, name) != 0) ThrowErrno(errno);
    return name;
  }
}

std::optional<std::vector<EntrySlot>> ImportText() {
  if (!FileExists(EntryTextFileName)) return std::nullopt;
  TextFileReader file;
  file.Open(EntryTextFileName);
  file.ReadLine();
  file.ReadLine();
  int announced = LenientInteger(Characters(file.ReadLine(), CountFirst, CountLast));

  std::vector<EntrySlot> slots;
  while ((announced < 1 || static_cast<int>(slots.size()) < announced) && !file.AtEnd()) {
    std::string title = Characters(file.ReadLine(), TitleFirst, TitleLast);
    std::string body = Characters(file.ReadLine(), PieceFirst, PieceLast);
    while (!file.AtEnd()) {
      std::string line = file.ReadLine();
      std::string_view head = std::string_view(line).substr(0, MarkerLength);
      if (head == EndMarker) break;
      if (head == BodyMarker)
        body += Characters(line, PieceFirst, PieceLast);
      else
        body += "\r\n" + Characters(line, 1, BodyPieceLength);
    }
    slots.push_back(MakeSlot(title, body));
  }
  file.Close();
  return slots;
}
