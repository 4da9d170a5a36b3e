#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "EntryTextFile.h"
#include "platform/DataFolder.h"

// The copies of the entry text file that sync tools keep beside it when two machines changed
// it at once: the losing side of the conflict, which Snipcard never reads, deletes or writes.

// Whether name is such a copy of the file named file (scard.txt unless given):
// scard.sync-conflict-*.txt, or "scard (* conflicted copy *).txt" and
// "scard (conflicted copy *).txt"; for another file its own name and extension in their place.
bool IsConflictCopyName(std::string_view name, std::string_view file = EntryTextFileName);

// The conflict copies of scard.txt and of its sidecar in folder, by name, sorted, and beside
// the file that either links to when it is a symbolic link into another folder, by full path.
// Folders that cannot be listed give none.
std::vector<std::string> FindConflictCopies(const DataFolder& folder);

// Removes the conflict copies of the slot file (scards.dat) that sync tools made in folder:
// that file is this machine's working copy, rebuilt from scard.txt, and a copy of it holds
// nothing the book needs. Only regular files of such names go, nothing else; a removal that
// fails leaves the copy. Returns the names removed.
std::vector<std::string> RemoveSlotFileConflictCopies(const DataFolder& folder);
