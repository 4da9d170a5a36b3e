#pragma once

// Opening the entries at start-up and showing them. Each throws IoError when an entry file
// fails.

// Imports the entry text file into the slot file, or seeds the first entry "a" / "b" when
// there is none, then shows entry 1 without copying its body and fills the entry list. A
// text file from which no entry could be read is renamed aside first, and the user is told
// where it went.
void OpenEntries();

inline constexpr const char* NoEntryReadText =
    "No entry could be read from scard.txt, so a new book was started. The old file was kept "
    "as ";

// Shows entry n in the title and contents fields, puts its body on the clipboard (an empty
// body leaves the clipboard as it was), shows CurrentEntry in the item-number box and,
// once start-up is over, gives the focus to the title field. With copy false the
// clipboard is left alone.
void ShowEntry(int n, bool copy = true);

// Rebuilds the entry list from the slot file and selects entry CurrentEntry in it.
void FillEntryList();
