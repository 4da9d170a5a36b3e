#pragma once

#include <string>

// The book's counters, one instance each for the whole program.

// Number of entries in the book: entries 1 to EntryCount exist in both entry files.
extern int EntryCount;

// Number of the entry shown and selected.
extern int CurrentEntry;

// Written into line 2 of the entry text file.
extern std::string Revision;
