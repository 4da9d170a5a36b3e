#include "SlotFile.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/TextFile.h"
#include "platform/TextHelpers.h"

namespace {

std::string GetField(const char* image, std::size_t length_offset, std::size_t capacity) {
  std::size_t length =
      std::min<std::size_t>(static_cast<unsigned char>(image[length_offset]), capacity);
  return std::string(image + length_offset + 1, length);
}

void PutField(char* image, std::size_t length_offset, const std::string& text) {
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
        fd_(OpenRegularFile(fs_, path_, O_RDWR | O_CREAT, NewFileMode(fs_, path_))) {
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
  std::string length_text = DecimalText(static_cast<long>(body.size()));
  if (title.size() > TitleCapacity) title.resize(TitleCapacity);
  if (body.size() > BodyCapacity) body.resize(BodyCapacity);
  // A body grown line by line may hold much spare room; the book keeps thousands of them.
  if (body.capacity() > body.size() + 64) body.shrink_to_fit();
  return {std::move(title), std::move(length_text), std::move(body)};
}

std::string StoredBody(const EntrySlot& slot) {
  return TrimRight(slot.body);
}

bool ReadsBackAsWritten(const EntrySlot& slot) {
  bool trimmed = slot.body.empty() || static_cast<unsigned char>(slot.body.back()) > 32;
  return trimmed && slot.title.size() <= TitleCapacity &&
         slot.length_text == DecimalText(static_cast<long>(slot.body.size()));
}

void EncodeSlot(const EntrySlot& slot, char* image) {
  std::fill(image, image + SlotSize, '\0');
  PutField(image, TitleLengthOffset, slot.title.substr(0, TitleCapacity));
  PutField(image, LengthTextLengthOffset, slot.length_text.substr(0, LengthTextCapacity));
  for (std::size_t k = 0; k < PartCount && k * PartCapacity < slot.body.size(); ++k)
    PutField(image, PartOffset(k), slot.body.substr(k * PartCapacity, PartCapacity));
}

EntrySlot DecodeSlot(const char* image) {
  EntrySlot slot;
  slot.title = GetField(image, TitleLengthOffset, TitleCapacity);
  slot.length_text = GetField(image, LengthTextLengthOffset, LengthTextCapacity);
  int length = LenientInteger(Trim(slot.length_text));
  slot.body = GetField(image, PartOffset(0), PartCapacity);
  for (std::size_t k = 1; k < PartCount; ++k)
    if (length > static_cast<int>(k * PartCapacity))
      slot.body += GetField(image, PartOffset(k), PartCapacity);
  return slot;
}

namespace {

// Slot images of slots, one after another.
std::unique_ptr<char[]> Images(const std::vector<const EntrySlot*>& slots) {
  // Left uninitialised: EncodeSlot sets every byte.
  std::unique_ptr<char[]> images(new char[slots.size() * SlotSize]);
  for (std::size_t i = 0; i < slots.size(); ++i) EncodeSlot(*slots[i], images.get() + i * SlotSize);
  return images;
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

// Keeps the bytes of the file from offset on, and its size.
void Capture(const OpenFile& file, off_t offset, off_t end, ReplacedSlots& replaced) {
  struct stat info;
  if (file.Fs().StatOpen(file.Fd(), &info) != 0) ThrowFileError("fstat", file.Path(), errno);
  replaced.size = info.st_size;
  replaced.offset = offset;
  off_t stop = std::min<off_t>(end, info.st_size);
  replaced.bytes.assign(stop > offset ? static_cast<std::size_t>(stop - offset) : 0, '\0');
  replaced.bytes.resize(ReadUpTo(file, replaced.bytes.data(), replaced.bytes.size(), offset));
  replaced.captured = true;
}

// Whether the file holds exactly bytes (size of them) at offset, read a piece at a time.
bool Holds(const OpenFile& file, const char* bytes, std::size_t size, off_t offset) {
  constexpr std::size_t Piece = 1 << 20;
  std::unique_ptr<char[]> buffer(new char[std::min(size, Piece)]);
  for (std::size_t done = 0; done < size;) {
    std::size_t want = std::min(size - done, Piece);
    std::size_t got = ReadUpTo(file, buffer.get(), want, offset + static_cast<off_t>(done));
    if (got < want || !std::equal(buffer.get(), buffer.get() + got, bytes + done)) return false;
    done += got;
  }
  return true;
}

}  // namespace

void WriteSlots(const DataFolder& folder, int first, const std::vector<const EntrySlot*>& slots,
                ReplacedSlots* replaced, std::size_t known) {
  std::size_t size = slots.size() * SlotSize;
  std::unique_ptr<char[]> images = Images(slots);
  struct stat info;
  bool existed = replaced && folder.Files().Stat(folder.File(SlotFileName), &info) == 0;
  OpenFile file(folder);
  // A file that already holds every byte (a start after a run that ended well) is left as
  // it is: the same bytes, without the write and without keeping the old ones aside.
  if (replaced && known == 0 && Holds(file, images.get(), size, SlotOffset(first))) {
    file.Close();
    return;
  }
  if (replaced) {
    replaced->existed = existed;
    Capture(file, SlotOffset(first + static_cast<int>(known)),
            SlotOffset(first) + static_cast<off_t>(size), *replaced);
  }
  WriteAll(file, images.get(), size, SlotOffset(first));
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
  WriteAll(file, Images(old).get(), old.size() * SlotSize, SlotOffset(first));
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
