#include "SlotFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/TextFile.h"
#include "platform/TextHelpers.h"
#include "platform/Unicode.h"

namespace {

std::string GetField(const char* image, std::size_t length_offset, std::size_t capacity) {
  std::size_t length =
      std::min<std::size_t>(static_cast<unsigned char>(image[length_offset]), capacity);
  return std::string(image + length_offset + 1, length);
}

// Text without character 26, which no entry holds: the entry text file ends at it, so
// FallbackOf never writes it and a slot that has one reads as the book would hold it.
std::string WithoutEndOfFileMarks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\x1a'), text.end());
  return text;
}

void PutField(char* image, std::size_t length_offset, std::string_view text) {
  image[length_offset] = static_cast<char>(text.size());
  std::copy(text.begin(), text.end(), image + length_offset + 1);
}

std::size_t PartOffset(std::size_t k) {
  return PartLengthOffset + k * PartStride;
}

// The slot file of a folder, open for reading and writing. Closes it on every way out
// without reporting, so the error shown stays the one that ended the work.
class OpenFile {
 public:
  explicit OpenFile(const DataFolder& folder)
      : fs_(folder.Files()),
        path_(folder.File(SlotFileName)),
        // Never through a link: one put in the file's place is refused, and a dangling one
        // makes no file where it points.
        fd_(OpenRegularFile(fs_, path_, O_RDWR | O_CREAT | O_NOFOLLOW, NewFileMode(fs_, path_))) {
    if (fd_ < 0) ThrowFileError("open", path_, errno);
  }
  ~OpenFile() {
    if (fd_ >= 0) fs_.Close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  FileSystem& Fs() const { return fs_; }
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  void Close() {
    int fd = fd_;
    fd_ = -1;
    if (fs_.Close(fd) < 0) ThrowFileError("close", path_, errno);
  }

 private:
  FileSystem& fs_;
  std::string path_;
  int fd_;
};

off_t SlotOffset(int n) {
  return static_cast<off_t>(n) * static_cast<off_t>(SlotSize);
}

}  // namespace

EntrySlot MakeSlot(std::string title, std::string body) {
  std::string length_text = DecimalText(static_cast<long>(CodePointCount(body)));
  // A title or body of bytes alone holds no more characters than bytes.
  if (title.size() > TitleCapacity) title = CutToCodePoints(title, TitleCapacity);
  if (body.size() > BodyCapacity) body = CutToCodePoints(body, BodyCapacity);
  // A body grown line by line may hold much spare room; the book keeps thousands of them.
  if (body.capacity() > body.size() + 64) body.shrink_to_fit();
  return {std::move(title), std::move(length_text), std::move(body)};
}

std::string StoredBody(const EntrySlot& slot) {
  return TrimRight(slot.body);
}

bool ReadsBackAsWritten(const EntrySlot& slot) {
  bool trimmed = slot.body.empty() || static_cast<unsigned char>(slot.body.back()) > 32;
  return trimmed && CodePointCount(slot.title) <= TitleCapacity &&
         slot.length_text == DecimalText(static_cast<long>(CodePointCount(slot.body)));
}

void EncodeSlot(const EntrySlot& slot, char* image) {
  std::fill(image, image + SlotSize, '\0');
  const std::string title = FallbackOf(slot.title), fallback = FallbackOf(slot.body);
  const std::string_view body = fallback;
  PutField(image, TitleLengthOffset, std::string_view(title).substr(0, TitleCapacity));
  PutField(image, LengthTextLengthOffset,
           std::string_view(slot.length_text).substr(0, LengthTextCapacity));
  for (std::size_t k = 0; k < PartCount && k * PartCapacity < body.size(); ++k)
    PutField(image, PartOffset(k), body.substr(k * PartCapacity, PartCapacity));
}

EntrySlot DecodeSlot(const char* image) {
  EntrySlot slot;
  slot.title =
      Windows1252ToUtf8(WithoutEndOfFileMarks(GetField(image, TitleLengthOffset, TitleCapacity)));
  slot.length_text = GetField(image, LengthTextLengthOffset, LengthTextCapacity);
  int length = LenientInteger(Trim(slot.length_text));
  std::string body = GetField(image, PartOffset(0), PartCapacity);
  for (std::size_t k = 1; k < PartCount; ++k)
    if (length > static_cast<int>(k * PartCapacity))
      body += GetField(image, PartOffset(k), PartCapacity);
  slot.body = Windows1252ToUtf8(WithoutEndOfFileMarks(std::move(body)));
  return slot;
}

namespace {

// Slots are encoded, compared and written this many at a time, through buffers used over
// and over: a book of thousands of entries never holds all its images at once, and the
// few slots of a command still go in one write.
constexpr std::size_t PieceSlots = 64;

// The images of slots[from] to slots[from + count - 1], one after another, into images.
void EncodeRange(const std::vector<const EntrySlot*>& slots, std::size_t from, std::size_t count,
                 char* images) {
  for (std::size_t i = 0; i < count; ++i) EncodeSlot(*slots[from + i], images + i * SlotSize);
}

void WriteAll(const OpenFile& file, const char* bytes, std::size_t size, off_t offset) {
  ssize_t n = file.Fs().WriteAt(file.Fd(), bytes, size, offset);
  if (n < 0) ThrowFileError("write", file.Path(), errno);
  if (static_cast<std::size_t>(n) < size) ThrowFileError("write", file.Path(), 0);
}

// Reads size bytes at offset into buffer, or as many as there are before the end of the
// file; returns how many.
std::size_t ReadUpTo(const OpenFile& file, char* buffer, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t got =
        file.Fs().ReadAt(file.Fd(), buffer + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0) ThrowFileError("read", file.Path(), errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// The index in slots of the first slot whose bytes the file does not hold at its place
// (slots.size() when it holds them all). images has room for PieceSlots images.
std::size_t FirstDiffering(const OpenFile& file, int first,
                           const std::vector<const EntrySlot*>& slots, char* images) {
  std::unique_ptr<char[]> held(new char[std::min(slots.size(), PieceSlots) * SlotSize]);
  for (std::size_t i = 0; i < slots.size(); i += PieceSlots) {
    std::size_t count = std::min(PieceSlots, slots.size() - i);
    EncodeRange(slots, i, count, images);
    std::size_t got =
        ReadUpTo(file, held.get(), count * SlotSize, SlotOffset(first + static_cast<int>(i)));
    for (std::size_t k = 0; k < count; ++k) {
      std::size_t at = k * SlotSize;
      if (got < at + SlotSize || std::memcmp(held.get() + at, images + at, SlotSize) != 0)
        return i + k;
    }
  }
  return slots.size();
}

// Appends to replaced the file's bytes from offset to end, as far as the file reached
// before the write began.
void Capture(const OpenFile& file, off_t offset, off_t end, ReplacedSlots& replaced) {
  off_t stop = std::min<off_t>(end, static_cast<off_t>(replaced.size));
  if (stop <= offset) return;
  std::size_t had = replaced.bytes.size();
  replaced.bytes.resize(had + static_cast<std::size_t>(stop - offset));
  try {
    std::size_t got =
        ReadUpTo(file, replaced.bytes.data() + had, replaced.bytes.size() - had, offset);
    replaced.bytes.resize(had + got);
  } catch (...) {
    // Only bytes read may go back: a failed read puts nothing of this piece aside, and the
    // piece is not written.
    replaced.bytes.resize(had);
    throw;
  }
}

}  // namespace

void WriteSlots(const DataFolder& folder, int first, const std::vector<const EntrySlot*>& slots,
                ReplacedSlots* replaced, std::size_t known) {
  struct stat info;
  bool existed = replaced && folder.Files().Stat(folder.File(SlotFileName), &info) == 0;
  OpenFile file(folder);
  std::unique_ptr<char[]> images(new char[std::min(slots.size(), PieceSlots) * SlotSize]);
  // Slots the file already holds (those of a start after a run that ended well) are left
  // as they are: the same bytes, without the write and without keeping the old ones aside.
  std::size_t from = replaced && known == 0 ? FirstDiffering(file, first, slots, images.get()) : 0;
  if (from == slots.size()) {
    file.Close();
    return;
  }
  if (replaced) {
    if (file.Fs().StatOpen(file.Fd(), &info) != 0) ThrowFileError("fstat", file.Path(), errno);
    replaced->existed = existed;
    replaced->size = info.st_size;
    replaced->offset = SlotOffset(first + static_cast<int>(std::max(from, known)));
    off_t kept = std::min<off_t>(SlotOffset(first + static_cast<int>(slots.size())), info.st_size) -
                 static_cast<off_t>(replaced->offset);
    replaced->bytes.clear();
    replaced->bytes.reserve(kept > 0 ? static_cast<std::size_t>(kept) : 0);
    replaced->captured = true;
  }
  for (std::size_t i = from; i < slots.size();) {
    std::size_t count = std::min(PieceSlots, slots.size() - i);
    off_t offset = SlotOffset(first + static_cast<int>(i));
    off_t end = offset + static_cast<off_t>(count * SlotSize);
    EncodeRange(slots, i, count, images.get());
    // Each piece's old bytes are kept before it is written over, so that a failure at any
    // piece finds everything it must put back.
    if (replaced) Capture(file, std::max<off_t>(offset, replaced->offset), end, *replaced);
    WriteAll(file, images.get(), count * SlotSize, offset);
    i += count;
  }
  file.Close();
}

void RestoreSlots(const DataFolder& folder, int first, const std::vector<const EntrySlot*>& old,
                  const ReplacedSlots& replaced) {
  if (!replaced.captured) return;
  if (!replaced.existed) {
    std::string path = folder.File(SlotFileName);
    if (folder.Files().Unlink(path) != 0) ThrowFileError("unlink", path, errno);
    return;
  }
  OpenFile file(folder);
  std::unique_ptr<char[]> images(new char[std::min(old.size(), PieceSlots) * SlotSize]);
  for (std::size_t i = 0; i < old.size(); i += PieceSlots) {
    std::size_t count = std::min(PieceSlots, old.size() - i);
    EncodeRange(old, i, count, images.get());
    WriteAll(file, images.get(), count * SlotSize, SlotOffset(first + static_cast<int>(i)));
  }
  WriteAll(file, replaced.bytes.data(), replaced.bytes.size(), static_cast<off_t>(replaced.offset));
  if (file.Fs().Truncate(file.Fd(), static_cast<off_t>(replaced.size)) != 0)
    ThrowFileError("ftruncate", file.Path(), errno);
  file.Close();
}

EntrySlot ReadSlot(const DataFolder& folder, int n) {
  std::array<char, SlotSize> image{};
  OpenFile file(folder);
  if (ReadUpTo(file, image.data(), SlotSize, SlotOffset(n)) < SlotSize)
    ThrowFileError("read", file.Path(), 0);
  file.Close();
  return DecodeSlot(image.data());
}

void RewriteSlotFile(const DataFolder& folder, const std::vector<const EntrySlot*>& slots) {
  FileSystem& fs = folder.Files();
  const std::string path = folder.File(SlotFileName);
  // A link in the working copy's place is taken away, never followed: the file is made
  // anew beside the other files.
  struct stat info;
  if (fs.LinkStat(path, &info) == 0 && S_ISLNK(info.st_mode) && fs.Unlink(path) != 0)
    ThrowFileError("unlink", path, errno);
  int fd = OpenRegularFile(fs, path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0);
  if (fd >= 0) {
    bool emptied = fs.Truncate(fd, 0) == 0;
    int error = errno;
    fs.Close(fd);
    if (!emptied) ThrowFileError("ftruncate", path, error);
  } else if (errno != ENOENT) {
    ThrowFileError("open", path, errno);
  }
  if (!slots.empty()) WriteSlots(folder, 1, slots, nullptr, slots.size());
}
