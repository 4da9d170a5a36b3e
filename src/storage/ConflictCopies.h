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

// The folder of Snipcard's own in the data folder where conflict copies it merged into the
// book are kept: they are moved there, never deleted.
inline constexpr const char* MergedCopiesFolderName = "merged copies";

// The conflict copy of the sidecar that a sync tool made together with the copy of scard.txt
// called name (the same conflict between stem and extension), when folder holds it as a
// regular file; empty otherwise.
std::string SidecarCopyOf(const DataFolder& folder, const std::string& name);

// Moves the copy called name from folder into its MergedCopiesFolderName folder, made 0700 when
// missing, under name or, where that is taken, the first free "stem-2.ext", "stem-3.ext", ...;
// never over a file, never through a link (a link in the folder's place is refused with
// ELOOP), and only a regular file. Returns the path moved to, relative to folder; empty with
// errno set when the copy stays where it is.
std::string MoveCopyAside(const DataFolder& folder, const std::string& name);
