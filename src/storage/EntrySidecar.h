#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DataFolder.h"
#include "storage/SlotFile.h"

// The sidecar: UTF-8 lines, each ending in LF (the writer ends the last in CR LF, as every
// TextFileWriter line ends; a CR just before an LF belongs to no line):
//
//   snipcard entries 1                   the format and its version
//   # Written by Snipcard ...            what the file is
//   NUMBER TAB ID TAB HASH [TAB TITLE TAB BODY] TAB CHECK     one per current record,
//   previous                             then this line,
//   NUMBER TAB ID TAB HASH [TAB TITLE TAB BODY] TAB CHECK     one per previous record.
//
// NUMBER is decimal; ID, HASH and CHECK are 16 lower-case hex digits. TITLE and BODY are there
// only with has_text, backslash, TAB, CR and LF written \\ \t \r \n. CHECK is the ContentHash of
// "snipcard entries 1", LF, "current" or "previous", LF and the line before its last TAB, so a
// line of another version or section, cut or scribbled over, fails it. A line over 64 KiB is
// refused.

// The data folder's companion of scard.txt: for each entry, its identity and, where
// Windows-1252 cannot hold its text, that text in UTF-8.
inline constexpr const char* SidecarFileName = "scard.utf8.txt";

// The hash (64 bits) that binds a record to its entry: of the entry's title and body exactly
// as scard.txt holds them (Windows-1252 bytes, body lines joined by CR LF), the two told apart.
std::uint64_t EntryHash(std::string_view title, std::string_view body);

// One entry as the sidecar knows it.
struct SidecarRecord {
  int number = 0;           // the entry's number in the book when written
  std::uint64_t id = 0;     // the entry's identity, never 0
  std::uint64_t hash = 0;   // EntryHash of the entry as scard.txt holds it
  bool has_text = false;    // false: the entry's text is what scard.txt holds
  std::string title, body;  // UTF-8; body lines joined by CR LF; only with has_text
  bool operator==(const SidecarRecord&) const = default;
};

// The records of the book as last written (current) and of the entries the command before
// that write replaced (previous): a write cut short between the sidecar and scard.txt still
// finds the old entries' text.
struct Sidecar {
  std::vector<SidecarRecord> current, previous;
};

// Reads the sidecar in folder, or the copy of it called name. A missing file is an empty
// sidecar. Content never throws: a line that is cut, garbled, of another version or fails its
// own check is skipped, and the rest kept (a record of id 0 or with text that is no UTF-8
// too). Throws IoError only when an existing file cannot be read.
Sidecar ReadSidecar(const DataFolder& folder, const std::string& name = SidecarFileName);

// Writes sidecar into folder as a new file put in place of the old one (TextFileWriter: a
// temporary file, fsync, rename, folder fsync). Throws IoError; the old file stays then.
void WriteSidecar(const DataFolder& folder, const Sidecar& sidecar);

// The record that stands for entry number whose scard.txt text hashes to hash: one of that
// number and hash (current before previous); else the only record of any number with that
// hash, when exactly one record of the current or previous ones has it (an entry that moved);
// nullptr otherwise.
const SidecarRecord* FindRecord(const Sidecar& sidecar, int number, std::uint64_t hash);

// A new identity for an entry: random, never 0.
std::uint64_t NewEntryId();

// The record of entry number that the book holds as slot: its identity, the hash of its text
// as scard.txt holds it (FallbackOf), and that text itself where the files cannot hold it
// exactly.
SidecarRecord RecordOf(int number, const EntrySlot& slot);

// slot, entry number as scard.txt gives it, with its identity and its own text from the
// record that stands for it (FindRecord); with a new identity when none does.
EntrySlot WithSidecarText(const Sidecar& sidecar, int number, EntrySlot slot);
