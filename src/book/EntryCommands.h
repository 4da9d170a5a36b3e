#pragma once

#include <cstddef>
#include <string>

// Limits and texts of the entry commands (EntryBook), and the cleaning of pasted text.

inline constexpr int MaxNewEntries = 50;
inline constexpr std::size_t MaxBodyLength = 1020;
inline constexpr std::size_t PastedTitleLength = 80;
// How much of a pasted text the contents field shows: a field laid out with megabytes on one
// line would freeze the window, and the entry keeps no more than 1020 characters anyway.
inline constexpr std::size_t ShownPasteLength = 64 * 1024;

// The characters 32 to 126 of text, in order, and CR and LF too when line breaks are kept.
std::string CleanPastedText(const std::string& text, bool keep_line_breaks);

// The refusals' and notices' texts.
inline constexpr const char* TooManyEntriesText = "A Maximum of 5o Entries is Supported.";
inline constexpr const char* SingleEntryText = "Cannot Delete Single Entry";
inline constexpr const char* ShortenedText = "Entry will be shortened to max. of 1020 Characters.";
// The notice after a save that stored count characters as "?".
std::string UnstorableText(int count);
inline constexpr const char* BookNotOpenText =
    "The entries could not be opened, so no change can be saved. Mend the problem shown at "
    "start-up and start Snipcard again.";
inline constexpr const char* NoEntryReadText =
    "No entry could be read from scard.txt, so a new book was started. The old file was kept "
    "as ";
