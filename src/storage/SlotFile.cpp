#include "SlotFile.h"

#include <algorithm>
#include <array>

#include "EntryState.h"
#include "platform/RecordFile.h"
#include "platform/TextHelpers.h"

namespace {

using SlotImage = std::array<char, SlotSize>;

SlotImage ReadSlot(int n) {
  SlotImage slot{};
  RecordFile file(SlotSize);
  file.OpenOrCreate(SlotFileName);
  file.Seek(n);
  file.ReadRecord(slot.data());
  file.Close();
  return slot;
}

void WriteSlot(int n, const SlotImage& slot) {
  RecordFile file(SlotSize);
  file.OpenOrCreate(SlotFileName);
  file.Seek(n);
  file.WriteRecord(slot.data());
  file.Close();
}

// A length byte larger than its field (a damaged file) reads as the whole field.
std::string GetField(const SlotImage& slot, std::size_t length_offset, std::size_t capacity) {
  std::size_t length =
      std::min<std::size_t>(static_cast<unsigned char>(slot[length_offset]), capacity);
  return std::string(slot.data() + length_offset + 1, length);
}

// Sets the length byte and the characters; the bytes past them keep what they held.
void PutField(SlotImage& slot, std::size_t length_offset, const std::string& text) {
  slot[length_offset] = static_cast<char>(text.size());
  std::copy(text.begin(), text.end(), slot.begin() + static_cast<long>(length_offset) + 1);
}

std::size_t PartOffset(std::size_t k) {
  return PartLengthOffset + k * PartStride;
}

}  // namespace

std::string ReadTitle(int n) {
  return GetField(ReadSlot(n), TitleLengthOffset, TitleCapacity);
}

std::string ReadBody(int n) {
  SlotImage slot = ReadSlot(n);
  int length = LenientInteger(Trim(GetField(slot, LengthTextLengthOffset, LengthTextCapacity)));
  std::string body = GetField(slot, PartOffset(0), PartCapacity);
  for (std::size_t k = 1; k < PartCount; ++k)
    if (length > static_cast<int>(k * PartCapacity))
      body += GetField(slot, PartOffset(k), PartCapacity);
  return TrimRight(body);
}

void WriteTitle(int n, const std::string& title) {
  SlotImage slot{};
  PutField(slot, TitleLengthOffset, title.substr(0, TitleCapacity));
  WriteSlot(n, slot);
}

void WriteBody(int n, const std::string& body) {
  SlotImage slot = ReadSlot(n);
  PutField(slot, LengthTextLengthOffset, DecimalText(static_cast<long>(body.size())));
  for (std::size_t k = 0; k < PartCount; ++k) slot[PartOffset(k)] = 0;
  for (std::size_t k = 0; k < PartCount && k * PartCapacity < body.size(); ++k)
    PutField(slot, PartOffset(k), body.substr(k * PartCapacity, PartCapacity));
  WriteSlot(n, slot);
}

void DeleteEntry(int n) {
  for (int i = n; i <= EntryCount - 1; ++i) {
    WriteTitle(i, ReadTitle(i + 1));
    WriteBody(i, ReadBody(i + 1));
  }
  EntryCount -= 1;
  if (CurrentEntry > EntryCount) CurrentEntry = EntryCount;
}
