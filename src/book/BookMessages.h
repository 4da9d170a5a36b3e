#pragma once

#include <string>

#include "platform/TextHelpers.h"
#include "storage/EntryTextFile.h"

// The texts the entry book shows through its view: the refusals of commands, the notices
// after them and the questions before them.

inline constexpr const char* TooManyEntriesText = "A Maximum of 5o Entries is Supported.";
inline constexpr const char* SingleEntryText = "Cannot Delete Single Entry";
inline constexpr const char* ShortenedText = "Entry will be shortened to max. of 1020 Characters.";
inline constexpr const char* BookNotOpenText =
    "The entries could not be opened, so no change can be saved. Mend the problem shown at "
    "start-up and start Snipcard again.";
inline constexpr const char* NoClipboardTextText =
    "The clipboard holds no text, so no entry was made.";
// Followed by the name the unreadable file was kept under and a full stop.
inline constexpr const char* NoEntryReadText =
    "No entry could be read from scard.txt, so a new book was started. The old file was kept "
    "as ";

// The notice at start for an entry text file written as UTF-8, whose letters beyond ASCII then
// show as two or three characters each.
inline constexpr const char* Utf8TextFileText =
    "scard.txt looks like UTF-8 text, as Linux editors write it, but Snipcard's files are "
    "Windows-1252, so accented letters and signs show wrongly (\"caf\xc3\xa9\" for \"caf\xe9\"). "
    "To convert the file, close Snipcard and run in its data folder:\n"
    "iconv -f UTF-8 -t WINDOWS-1252 scard.txt > scard.new && mv scard.new scard.txt";

// The notice at start for an entry text file that holds more than the book keeps: what was
// cut, and the name of the copy kept of the file as it was.
inline std::string CutOnStartText(const ImportFindings& found, const std::string& kept) {
  std::string text = "scard.txt holds more than Snipcard keeps:";
  const char* separator = " ";
  auto add = [&](int count, const char* one, const char* many, const char* what) {
    if (count <= 0) return;
    text += separator + DecimalText(count) + " " + (count == 1 ? one : many) + what;
    separator = ", ";
  };
  add(found.entries_past_count, "entry", "entries", " past the count on line 3");
  add(found.long_titles, "title", "titles", " over 80 characters");
  add(found.long_bodies, "body", "bodies", " over 1020 characters");
  add(found.long_body_lines, "body line", "body lines", " over 100 characters");
  return text + ". The file as it was is kept as " + kept +
         "; the next change rewrites scard.txt without what was cut.";
}

// The error of a start that ran out of memory, the entry text file being bytes long (0 when
// not known).
inline std::string OutOfMemoryText(long long bytes) {
  constexpr long long KiB = 1024, MiB = 1024 * KiB;
  std::string size;
  if (bytes >= MiB)
    size = " (" + DecimalText(static_cast<long>((bytes + MiB / 2) / MiB)) + " MB)";
  else if (bytes > 0)
    size = " (" + DecimalText(static_cast<long>((bytes + KiB - 1) / KiB)) + " KB)";
  return "Snipcard ran out of memory while reading scard.txt" + size + ". Nothing was changed.";
}

// The notice after a paste that stored count characters as "?".
inline std::string UnstorableText(int count) {
  return DecimalText(count) +
         " characters cannot be stored in Snipcard's files and were saved as '?'.";
}

// The question before a save that would store count characters as "?".
inline std::string UnstorableQuestionText(int count) {
  return DecimalText(count) +
         " characters cannot be stored in Snipcard's files and would be saved as '?'.";
}

// The question before a command that would throw away the edits of entry n.
inline std::string SaveChangesText(int n) {
  return "Save the changes to entry " + DecimalText(n) + "?";
}
