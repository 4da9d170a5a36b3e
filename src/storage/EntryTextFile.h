#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SlotFile.h"
#include "platform/DataFolder.h"
#include "platform/FileSnapshot.h"
#include "platform/OpenFolder.h"
#include "platform/TextFile.h"

// The entry text file: the lasting, human-readable copy of all entries, rewritten in full
// after every change and read back at start-up.
//
//   -- Project Environment Data --
//   Revision = 1.2
//   Number Phrases = <EntryCount>      (the count starts at character 18; six spaces follow)
//   title    =<title>                   once per entry,
//   body     =<up to 100 characters>    one or more body lines; a piece holding line breaks
//   <continuation line>                 spans several physical lines, the later ones bare,
//   endbody  =                          then the end line.
//
// Every line ends in CR LF. Each marker is exactly ten characters.
inline constexpr const char* EntryTextFileName = "scard.txt";
inline constexpr const char* HeaderLine = "-- Project Environment Data --";
inline constexpr const char* RevisionPrefix = "Revision = ";
inline constexpr const char* CountPrefix = "Number Phrases = ";
inline constexpr const char* TitleMarker = "title    =";
inline constexpr const char* BodyMarker = "body     =";
inline constexpr const char* EndMarker = "endbody  =";
inline constexpr std::size_t MarkerLength = 10;
inline constexpr std::size_t BodyPieceLength = 100;

// Slot n of a book, for n from 1 to its count. (A pointer, so that a lambda cannot hand
// back a copy that dies before it is read.)
using SlotAt = std::function<const EntrySlot*(int n)>;

// Where ExportText writes: scard.txt in the data folder, or, for a linked book, the name of
// the link's target in that target's folder held open.
struct TextPlace {
  const OpenFolder* folder = nullptr;
  std::string name;
};

// Rewrites the whole file in folder (or at place) with revision on line 2 and slots 1 to
// count. The old file is replaced only once the new one is complete; on failure it stays as
// it was. may_replace and expect_old, when given, guard the replacing as they guard
// TextFileWriter::Close: when either says no, the old file stays. Returns the new file's
// version as written (TextFileWriter::Written); nothing when the old file was kept.
std::optional<FileSnapshot> ExportText(const DataFolder& folder, const std::string& revision,
                                       int count, const SlotAt& slot,
                                       const std::function<bool()>& may_replace = {},
                                       const TextFileWriter::ExpectOld& expect_old = {},
                                       const TextPlace& place = {});

// The forms of an entry text file the import reads: the designed one, Windows-1252; UTF-8,
// with a byte-order mark or without; UTF-16 of either byte order, with its byte-order mark.
enum class TextForm { Windows1252, Utf8, Utf16LE, Utf16BE };

// What an import read that the slots do not keep, and the form the file was in. A cut counts
// only when what it drops holds a character above code 32: blanks at the end of a line or a body
// are nothing anyone would miss.
struct ImportFindings {
  long long size = 0;          // the file's size in bytes, known once it is open
  int entries_past_count = 0;  // entries after as many as line 3 announced (blank lines aside)
  int long_titles = 0;         // titles over 80 characters
  int long_bodies = 0;         // bodies over 1020 characters
  int long_body_lines = 0;     // body lines over 100 characters, marker aside
  TextForm form = TextForm::Windows1252;
  bool lf_lines = false;  // its lines end in LF alone: the file holds LF and no CR

  // Whether the slots hold less than the file.
  bool Cut() const { return entries_past_count + long_titles + long_bodies + long_body_lines > 0; }
  // Whether the file is in the form the export writes: Windows-1252, lines ending in CR LF.
  bool Designed() const { return form == TextForm::Windows1252 && !lf_lines; }
};

// Reads the file in folder: the slots it gives entries 1, 2, ... (index 0 holds entry 1), as
// writing each title and body into the slot file would leave them. Returns nothing when there is no
// file. Reading ends at the end of the file even when the count on line 3 announced more entries; a
// count below 1 reads every entry the file holds. *found, when given, learns what the slots leave
// out (the entries past the count are read for it, not kept) and the file's form.
//
// A file that is valid UTF-8 with a byte above 127, or begins with a UTF-16 byte-order mark, is
// read as that text, its limits counted in code points; any other as Windows-1252 bytes. A file
// that holds LF and no CR has its lines end at LF; any other at CR or CR LF, a lone LF then a
// character of its line. Character 26 ends the file.
std::optional<std::vector<EntrySlot>> ImportText(const DataFolder& folder,
                                                 ImportFindings* found = nullptr);

// The same, handing each slot to add as soon as it is read, entry 1 first, so that a caller
// that keeps them its own way holds no second copy. Returns false when there is no file.
bool ImportText(const DataFolder& folder, const std::function<void(EntrySlot&& slot)>& add,
                ImportFindings* found = nullptr);

// The same for the file name in folder (a copy of the entry text file); ours: the file has a
// sidecar of its own, and is read in the designed form whatever its bytes look like.
bool ImportTextFile(const DataFolder& folder, const std::string& name, bool ours,
                    const std::function<void(EntrySlot&& slot)>& add, ImportFindings* found);

// Renames the entry text file in folder to the first free name of scard.txt.bak,
// scard.txt.bak2, ... and returns that name, so that a file the program cannot read is
// kept, not overwritten. Where scard.txt is a symbolic link, the file it names is renamed
// beside itself instead (its path + ".bak", ...), the link left in place, and that path returned.
std::string SetAsideTextFile(const DataFolder& folder);

// Copies the entry text file in folder, byte for byte and with its permission bits, to
// scard.txt.bak-YYYYMMDD-HHMMSS (local time now; "-2", "-3", ... added when the name is taken;
// an existing file is never written) and returns that name. A copy already kept under such a
// name with the same bytes is named instead. Throws IoError; a failed copy leaves no file.
std::string KeepTextFileCopy(const DataFolder& folder, std::time_t now);

// The pieces that ExportText writes as body lines: 100 characters each and a last one
// that is shorter (possibly empty), except that a piece ends early rather than split a
// CR LF pair or turn a line of the body that begins with a marker into a bare
// continuation line, which the import would misread.
std::vector<std::string> BodyPieces(const std::string& body);
