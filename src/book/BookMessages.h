#pragma once

#include <string>

#include "platform/TextHelpers.h"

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
