/*
 * Checks how the sync tools' conflict copies are told apart by name, found beside the data
 * folder's files, and removed. IsConflictCopyName judges a single name against scard.txt.
 * FindConflictCopies scans the data folder, and when scard.txt is a symlink it also scans the
 * target's folder under the target's own name. RemoveSlotFileConflictCopies deletes copies of
 * scards.dat and returns their names. Each test builds real files in a ScratchDirectory and
 * compares against the list it expects.
 */
#include "storage/ConflictCopies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ScratchDirectory.h"

namespace {

// Both marker forms count only with scard as the base and .txt as the extension. Backups,
// temporary files, a plain "(copy)", another extension and another base name are all refused.
TEST(ConflictCopiesTest, TheSyncToolsNamesAreKnownAndNothingElse) {
  const struct {
    const char* name;
    bool copy;
  } cases[] = {
      {"scard.sync-conflict-20261216-120000-ABCDEFG.txt", true},
      {"scard (Jo's conflicted copy 2026-12-16).txt", true},
      {"scard (conflicted copy 2026-12-16 120000).txt", true},
      {"scard.txt", false},
      {"scard.txt.bak", false},
      {"scard.txt.bak-20261216-120000", false},
      {"scard (copy).txt", false},
      {"scard.sync-conflict-20261216-120000-ABCDEFG.prf", false},
      {"other (conflicted copy 2026-12-16).txt", false},
      {".scard.txt.new-12-1", false},
      // The sidecar's copies are not scard.txt's.
      {"scard.utf8.sync-conflict-20261216-120000-ABCDEFG.txt", false},
      {"scard.utf8 (conflicted copy 2026-12-16 120000).txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsConflictCopyName(c.name), c.copy) << c.name;
}

// The sidecar travels with scard.txt: the same tools leave copies of it, which the same
// notice names.
TEST(ConflictCopiesTest, CopiesOfTheSidecarAreFoundWithScardTxts) {
  // Listed in byte order, which is the order FindConflictCopies is expected to return them in. A
  // space (0x20) sorts before '.' (0x2e), so "scard (" comes before "scard.".
  const char* const copies[] = {
      "scard (conflicted copy 2026-12-16 120000).txt",
      "scard.sync-conflict-20261216-120000-ABCDEFG.txt",
      "scard.utf8 (Jo's conflicted copy 2026-12-16).txt",
      "scard.utf8 (conflicted copy 2026-12-16 120000).txt",
      "scard.utf8.sync-conflict-20261216-120000-ABCDEFG.txt",
  };
  const char* const others[] = {
      "scard.txt",
      "scard.utf8.txt",
      ".scard.utf8.txt.new-12-1",
      "scard.utf8.txt.bak",
      "scard.utf8 (copy).txt",
      "scard.utf8.sync-conflict-20261216-120000-ABCDEFG.prf",
  };
  // The others are created too, so the scan has to leave them out by their names and not just find
  // nothing.
  ScratchDirectory dir;
  for (const char* name : copies) PutFile(dir.File(name), "");
  for (const char* name : others) PutFile(dir.File(name), "");
  EXPECT_EQ(FindConflictCopies(DataFolder(dir.Path())),
            std::vector<std::string>(std::begin(copies), std::end(copies)));
}

// Names in the data folder are returned bare and come first. Copies beside the symlink's target
// follow as full paths, in byte order among themselves.
TEST(ConflictCopiesTest, CopiesBesideTheLinkTargetAreFoundByTheirPath) {
  ScratchDirectory dir;
  ASSERT_EQ(mkdir(dir.File("data").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("synced").c_str(), 0700), 0);
  PutFile(dir.File("synced/scard.txt"), "");
  // A bare "-1" after sync-conflict still counts, so the suffix need not hold a date.
  PutFile(dir.File("synced/scard.sync-conflict-1.txt"), "");
  PutFile(dir.File("data/scard (conflicted copy 1).txt"), "");
  // The link target is relative, so it is resolved against the link's own folder.
  ASSERT_EQ(symlink("../synced/scard.txt", dir.File("data/scard.txt").c_str()), 0);
  EXPECT_EQ(FindConflictCopies(DataFolder(dir.File("data"))),
            (std::vector<std::string>{"scard (conflicted copy 1).txt",
                                      dir.File("synced/scard.sync-conflict-1.txt")}));

  // A link to a file of another name: its copies carry that name.
  PutFile(dir.File("synced/snips.txt"), "");
  PutFile(dir.File("synced/snips.sync-conflict-2.txt"), "");
  PutFile(dir.File("synced/snips (Jo's conflicted copy 2).txt"), "");
  // After relinking, the old scard.sync-conflict-1.txt in synced is no longer reported. Only
  // copies named after snips.txt are reported now.
  ASSERT_EQ(unlink(dir.File("data/scard.txt").c_str()), 0);
  ASSERT_EQ(symlink("../synced/snips.txt", dir.File("data/scard.txt").c_str()), 0);
  EXPECT_EQ(FindConflictCopies(DataFolder(dir.File("data"))),
            (std::vector<std::string>{"scard (conflicted copy 1).txt",
                                      dir.File("synced/snips (Jo's conflicted copy 2).txt"),
                                      dir.File("synced/snips.sync-conflict-2.txt")}));
}

}  // namespace

namespace {

// The working copy's conflict copies go, and nothing else: not scard.txt's, not a folder or a
// link of such a name, not scards.dat itself.
TEST(ConflictCopiesTest, OnlyRegularConflictCopiesOfTheSlotFileAreRemoved) {
  // Every file holds "x", so none of them is empty. The folder mixes slot-file copies with a
  // scard.txt copy, a backup and an unrelated file.
  ScratchDirectory dir;
  for (const char* name :
       {"scards.dat", "scards.sync-conflict-20261216-120000-ABCDEFG.dat",
        "scards (conflicted copy 2026-12-16 120000).dat",
        "scard.sync-conflict-20261216-120000-ABCDEFG.txt", "scards.dat.bak", "elsewhere"})
    PutFile(dir.File(name), "x");
  // A directory and a symlink carry copy names of their own. Only regular files may be removed, so
  // both must survive.
  ASSERT_EQ(mkdir(dir.File("scards.sync-conflict-20261216-130000-ABCDEFG.dat").c_str(), 0700), 0);
  ASSERT_EQ(symlink("elsewhere", dir.File("scards (Jo's conflicted copy 2026-12-16).dat").c_str()),
            0);
  // The returned names are in byte order, matching the two regular copies that were deleted.
  EXPECT_EQ(RemoveSlotFileConflictCopies(DataFolder(dir.Path())),
            (std::vector<std::string>{"scards (conflicted copy 2026-12-16 120000).dat",
                                      "scards.sync-conflict-20261216-120000-ABCDEFG.dat"}));
  // Everything except the two removed copies is still present, including the link and the folder
  // with copy names.
  EXPECT_EQ(ListDirectory(dir.Path()),
            "elsewhere scard.sync-conflict-20261216-120000-ABCDEFG.txt scards "
            "(Jo's conflicted copy 2026-12-16).dat scards.dat scards.dat.bak "
            "scards.sync-conflict-20261216-130000-ABCDEFG.dat");
}

}  // namespace
