#include "EntryTextFile.h"

#include <cerrno>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/HeapRoom.h"
#include "platform/IoError.h"
#include "platform/TextFile.h"
#include "platform/TextHelpers.h"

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

void ExportText(const DataFolder& folder, const std::string& revision, int count,
                const SlotAt& slot, const std::function<void()>& before_replace) {
  TextFileWriter file(folder.Files());
  file.Rewrite(folder.File(EntryTextFileName));
  file.WriteLine(HeaderLine);
  file.WriteLine(RevisionPrefix, revision);
  file.WriteLine(CountPrefix, DecimalText(count) + "      ");
  for (int i = 1; i <= count; ++i) {
    const EntrySlot& entry = *slot(i);
    file.WriteLine(TitleMarker, entry.title);
    // The body as it reads back, without copying it.
    ForEachBodyPiece(TrimmedRight(entry.body),
                     [&](std::string_view piece) { file.WriteLine(BodyMarker, piece); });
    file.WriteLine(EndMarker);
  }
  file.Close(before_replace);
}

std::string SetAsideTextFile(const DataFolder& folder) {
  FileSystem& fs = folder.Files();
  std::string path = folder.File(EntryTextFileName);
  for (int n = 1;; ++n) {
    std::string name = std::string(EntryTextFileName) + ".bak" + (n > 1 ? DecimalText(n) : "");
    struct stat info;
    if (fs.LinkStat(folder.File(name), &info) == 0) continue;
    if (fs.Rename(path, folder.File(name)) != 0) ThrowFileError("rename", path, errno);
    return name;
  }
}

std::optional<std::vector<EntrySlot>> ImportText(const DataFolder& folder) {
  std::vector<EntrySlot> slots;
  if (!ImportText(folder, [&](EntrySlot&& slot) { slots.push_back(std::move(slot)); }))
    return std::nullopt;
  return slots;
}

bool ImportText(const DataFolder& folder, const std::function<void(EntrySlot&& slot)>& add) {
  std::string path = folder.File(EntryTextFileName);
  if (!FileExists(folder.Files(), path)) return false;
  TextFileReader file(folder.Files());
  file.Open(path);
  // The slots handed out, kept, take about as many bytes as the file.
  MakeHeapRoom(static_cast<std::size_t>(file.Size()));
  file.NextLine();
  file.NextLine();
  int announced = LenientInteger(Characters(std::string(file.NextLine()), CountFirst, CountLast));

  for (int n = 0; (announced < 1 || n < announced) && !file.AtEnd(); ++n) {
    std::string title(Part(file.NextLine(), TitleFirst, TitleLast));
    std::string body;
    body.reserve(BodyCapacity + 4);
    body += Part(file.NextLine(), PieceFirst, PieceLast);
    while (!file.AtEnd()) {
      std::string_view line = file.NextLine();
      std::string_view head = line.substr(0, MarkerLength);
      if (head == EndMarker) break;
      if (head == BodyMarker) {
        body += Part(line, PieceFirst, PieceLast);
      } else {
        body += "\r\n";
        body += Part(line, 1, BodyPieceLength);
      }
    }
    add(MakeSlot(std::move(title), std::move(body)));
  }
  file.Close();
  return true;
}
