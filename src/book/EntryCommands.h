#pragma once

#include <string>

// The commands by which the user changes the book. Each writes the changed entries to the
// slot file and then rewrites the entry text file; a file failure throws IoError and ends
// the command where it happened. Before the book has been opened, every command that would
// write the entry files is refused with a message.

inline constexpr int MaxNewEntries = 50;
inline constexpr std::size_t MaxBodyLength = 1020;

// Adds an empty entry at the end and selects it; refused at 50 entries. Returns true
// when an entry was added.
bool NewEntry();

// Stores the title and contents fields, trimmed, as the current entry. Returns false when
// the save was refused.
bool SaveCurrentEntry();

// Deletes the current entry and shows the one that takes its number; refused when it is
// the only one.
void DeleteCurrentEntry();

// Adds an entry made from the clipboard's text, cleaned; no limit on the number of entries.
void PasteEntry();

// The characters 32 to 126 of text, in order, and CR and LF too when line breaks are kept.
std::string CleanPastedText(const std::string& text, bool keep_line_breaks);

// Shows the entry picked in the entry list; nothing happens while no item is selected.
void SelectEntry();

// The Enter key in the title or contents field: saves, then moves the focus to the
// contents field. Any other key does nothing. Returns whether the field should go on and
// handle the key: not after a refused save.
bool SaveOnEnter(char key);

// A key press in the title or contents field, as their handlers run it: SaveOnEnter through
// the error guard. Returns whether the field should go on and handle the key: not after a
// failed or refused save.
bool EnterKeyPress(char key);

// The refusals' texts.
inline constexpr const char* TooManyEntriesText = "A Maximum of 5o Entries is Supported.";
inline constexpr const char* SingleEntryText = "Cannot Delete Single Entry";
inline constexpr const char* ShortenedText = "Entry will be shortened to max. of 1020 Characters.";
inline constexpr const char* BookNotOpenText =
    "The entries could not be opened, so no change can be saved. Mend the problem shown at "
    "start-up and start Snipcard again.";
