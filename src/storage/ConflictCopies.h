#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/DataFolder.h"

// The copies of the entry text file that sync tools keep beside it when two machines changed
// it at once: the losing side of the conflict, which Snipcard never reads, deletes or writes.

// Whether name is such a copy of scard.txt: scard.sync-conflict-*.txt, or
// "scard (* conflicted copy *).txt" and "scard (conflicted copy *).txt".
bool IsConflictCopyName(std::string_view name);

// The conflict copies in folder, by name, sorted, and beside the file that scard.txt links to
// when it is a symbolic link into another folder, by full path. Folders that cannot be listed
// give none.
std::vector<std::string> FindConflictCopies(const DataFolder& folder);
