#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DataFolder.h"

// The entry slot file: fixed records ("slots") of SlotSize bytes, slot n holding entry n
// at byte n * SlotSize; slot 0 belongs to no entry. The file is never shortened, so slots
// past the book keep whatever was last written there.
inline constexpr const char* SlotFileName = "scards.dat";
inline constexpr std::size_t SlotSize = 1116;

// Every text field is one length byte followed by a fixed number of bytes.
inline constexpr std::size_t TitleLengthOffset = 0;
inline constexpr std::size_t TitleOffset = 1;
inline constexpr std::size_t TitleCapacity = 80;
inline constexpr std::size_t LengthTextLengthOffset = 81;
inline constexpr std::size_t LengthTextOffset = 82;
inline constexpr std::size_t LengthTextCapacity = 10;
// Part k (0 to 3) of the body: its length byte at PartLengthOffset + k * PartStride,
// its characters right after.
inline constexpr std::size_t PartLengthOffset = 92;
inline constexpr std::size_t PartStride = 256;
inline constexpr std::size_t PartCapacity = 255;
inline constexpr std::size_t PartCount = 4;
inline constexpr std::size_t BodyCapacity = PartCount * PartCapacity;

// One entry as the book holds it: its title, its length text and its body, in UTF-8 (body
// lines joined by CR LF), and its identity. The files hold the text in Windows-1252
// (FallbackOf); what that cannot hold goes beside them (EntrySidecar.h). Characters are
// counted in code points, which is what a slot holds of them in its form.
struct EntrySlot {
  std::string title;
  std::string length_text;
  std::string body;
  // The entry's identity, which moves and saves keep; 0 until the book gives it one.
  std::uint64_t id = 0;
  // The same entry text; the identity aside.
  bool operator==(const EntrySlot& other) const {
    return title == other.title && length_text == other.length_text && body == other.body;
  }
};

// The slot that writing title and then body leaves: the first 80 characters of title, the
// full length of body as decimal text, and its first 1020 characters, a cut falling between
// two characters as the user sees them.
EntrySlot MakeSlot(std::string title, std::string body);

// The body as it reads back: without its trailing characters of code 32 or below.
std::string StoredBody(const EntrySlot& slot);

// Whether writing the slot's title and its body as read back gives the same slot again:
// true unless the body ends in characters of code 32 or below or was cut at 1020.
bool ReadsBackAsWritten(const EntrySlot& slot);

// The slot's bytes: the fields at their offsets in Windows-1252 (FallbackOf), zero bytes
// everywhere else. image holds SlotSize bytes.
void EncodeSlot(const EntrySlot& slot, char* image);

// The slot that image (SlotSize bytes) holds, its text read as Windows-1252 without the
// character 26 that EncodeSlot never writes. A length byte
// larger than its field reads as the whole field; the parts after the first count only as far
// as the length text reaches.
EntrySlot DecodeSlot(const char* image);

// What a slot write replaced that its caller cannot rebuild: whether the file existed, its
// size, and its old bytes from offset (the first slot written that the caller does not know)
// up to where the write has reached.
struct ReplacedSlots {
  bool captured = false;
  bool existed = false;
  long long size = 0;
  long long offset = 0;
  std::string bytes;
};

// Writes slots first, first + 1, ... of the slot file in folder with one open and one close,
// extending the file when needed: one positioned write for every 64 slots. The first `known` of
// them replace slots the caller keeps in memory; the bytes the others replace go to *replaced
// (when given) before they are written over. When none is known, the slots the file already holds
// byte for byte, up to the first that differs, are not written again (nothing, when it holds them
// all). Throws IoError: code 101 ("Disk full") when only part was written; code 5 when the file is
// no regular file.
void WriteSlots(const DataFolder& folder, int first, const std::vector<const EntrySlot*>& slots,
                ReplacedSlots* replaced = nullptr, std::size_t known = 0);

// Puts back what a write at first replaced: the slots the caller knew (old, from their
// images), the bytes in replaced, and the file's old size; a file that did not exist is
// removed again.
void RestoreSlots(const DataFolder& folder, int first, const std::vector<const EntrySlot*>& old,
                  const ReplacedSlots& replaced);

// Reads slot n of the slot file in folder. Throws code 100 ("Read beyond end of file") when slot n
// lies wholly or partly past the end of the file.
EntrySlot ReadSlot(const DataFolder& folder, int n);

// Writes the slot file in folder anew from slots, slot 1 first: the file is emptied (made when
// missing), then holds exactly those slots after an empty slot 0. For a working copy changed
// from outside, which the caller holds whole. Throws IoError.
void RewriteSlotFile(const DataFolder& folder, const std::vector<const EntrySlot*>& slots);
