// Conflict copies of scard.txt that sync tools leave, with the merge on: merged into the book
// entry by entry, then moved aside into the folder of merged copies, never deleted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "BookFixture.h"
#include "book/BookMessages.h"
#include "storage/ConflictCopies.h"
#include "storage/EntrySidecar.h"

namespace {

constexpr const char* Copy = "scard.sync-conflict-20261216-120000-ABCDEFG.txt";

class CopyMergeTest : public BookTest {
 protected:
  std::string Aside(const std::string& name) const {
    return File(std::string(MergedCopiesFolderName) + "/" + name);
  }
  bool Exists(const std::string& path) const {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
  }
};

// At start there is no version both sides are known to have shared: what the copy adds is
// added, an entry edited differently is kept twice, and nothing of the book is deleted.
TEST_F(CopyMergeTest, ACopyAtStartIsMergedAndMovedAside) {
  const std::string copy = TextFileOf({{"a", "1"}, {"b", "theirs"}, {"new", "from there"}});
  PutFile(File(Copy), copy);
  book_.SetMergeOutsideChanges(true);
  OpenBook({{"a", "1"}, {"b", "mine"}, {"c", "3"}});

  const Entries merged{{"a", "1"},
                       {"b", "mine"},
                       {std::string("b") + OtherVersionMark, "theirs"},
                       {"new", "from there"},
                       {"c", "3"}};
  EXPECT_EQ(Exported(), merged);
  EXPECT_EQ(InMemory(), merged);
  EXPECT_EQ(view_.list.size(), merged.size());
  EXPECT_FALSE(Exists(File(Copy)));
  EXPECT_EQ(FileBytes(Aside(Copy)), copy);
  ASSERT_EQ(view_.messages.size(), 1u);
  EXPECT_NE(view_.messages[0].find(std::string(Copy) + " moved to merged copies/" + Copy),
            std::string::npos)
      << view_.messages[0];
  EXPECT_NE(view_.messages[0].find("1 entry was changed on both sides"), std::string::npos);
}

// While running, the base is the book as this run read it, not as it last wrote it: the
// other machine's delete of an entry this run edited keeps the edit, its edit of an entry this
// run left alone is taken, and an entry it deleted that this run left alone goes.
TEST_F(CopyMergeTest, ACopyWhileRunningIsMergedAgainstTheVersionLastRead) {
  book_.SetMergeOutsideChanges(true);
  OpenBook({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
  view_.selected = 1;
  book_.SelectEntry();
  view_.contents = "2 mine";
  ASSERT_TRUE(book_.SaveCurrentEntry());
  PutFile(File(Copy), TextFileOf({{"a", "1 theirs"}, {"c", "3"}, {"e", "5"}}));
  view_.messages.clear();

  EXPECT_TRUE(book_.ReloadIfChangedOutside());
  EXPECT_EQ(Exported(), (Entries{{"a", "1 theirs"}, {"b", "2 mine"}, {"c", "3"}, {"e", "5"}}));
  EXPECT_EQ(book_.CurrentEntry(), 2);  // the shown entry kept by its identity
  EXPECT_EQ(view_.title, "b");
  EXPECT_TRUE(Exists(Aside(Copy)));
  EXPECT_EQ(view_.messages.size(), 1u);
  EXPECT_FALSE(book_.ReloadIfChangedOutside());  // merged once
}

// A copy older than the version this run last read (the loser of a conflict whose winner was read
// already) is not known to come from it: what it lacks of the book may have been added after it
// was made, so its entries are added and nothing of the book is deleted.
TEST_F(CopyMergeTest, ACopyOlderThanTheVersionReadDeletesNothing) {
  book_.SetMergeOutsideChanges(true);
  OpenBook({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  PutFile(File(Copy), TextFileOf({{"a", "1"}, {"x", "9"}}));
  const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, File(Copy).c_str(), long_ago, 0), 0);

  EXPECT_TRUE(book_.ReloadIfChangedOutside());
  // The copy's entry after the one it follows there.
  EXPECT_EQ(Exported(), (Entries{{"a", "1"}, {"x", "9"}, {"b", "2"}, {"c", "3"}}));
  EXPECT_TRUE(Exists(Aside(Copy)));
}

// A copy of the book itself adds nothing, changes no byte of scard.txt and is moved aside all
// the same; one whose name holds control characters is named escaped.
TEST_F(CopyMergeTest, ACopyIdenticalToTheBookIsMovedAsideAndAddsNothing) {
  const Entries book{{"a", "1"}, {"b", "2"}};
  const std::string name = "scard (Jo\n\x1b[2J's conflicted copy 2026-12-16).txt";
  PutFile(File(name), TextFileOf(book));
  book_.SetMergeOutsideChanges(true);
  OpenBook(book);
  EXPECT_EQ(FileBytes(File("scard.txt")), TextFileOf(book));
  EXPECT_EQ(InMemory(), book);
  EXPECT_EQ(FileBytes(Aside(name)), TextFileOf(book));
  ASSERT_EQ(view_.messages.size(), 1u);
  const std::string& text = view_.messages[0];
  EXPECT_NE(text.find("scard (Jo\\n\\x1B[2J's conflicted copy 2026-12-16).txt (nothing new)"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

// The copy of the sidecar made with it gives the copy's entries their identity and exact text,
// and goes aside with it.
TEST_F(CopyMergeTest, TheSidecarsCopyGivesTheCopysEntriesTheirTextAndIdentity) {
  book_.SetMergeOutsideChanges(true);
  OpenBook({{"a", "1"}});
  ASSERT_TRUE(book_.NewEntry());
  view_.title = "Pfeil \xe2\x86\x92";
  view_.contents = "theirs";
  ASSERT_TRUE(book_.SaveCurrentEntry());
  const std::string sidecar_copy = "scard.utf8.sync-conflict-20261216-120000-ABCDEFG.txt";
  PutFile(File(Copy), FileBytes(File("scard.txt")));
  PutFile(File(sidecar_copy), FileBytes(File(SidecarFileName)));
  view_.contents = "mine";
  ASSERT_TRUE(book_.SaveCurrentEntry());

  EXPECT_TRUE(book_.ReloadIfChangedOutside());
  EXPECT_EQ(InMemory(),
            (Entries{{"a", "1"},
                     {"Pfeil \xe2\x86\x92", "mine"},
                     {std::string("Pfeil \xe2\x86\x92") + OtherVersionMark, "theirs"}}));
  EXPECT_TRUE(Exists(Aside(Copy)));
  EXPECT_TRUE(Exists(Aside(sidecar_copy)));
  EXPECT_FALSE(Exists(File(sidecar_copy)));
}

// With the merge off the copy is only named, as a copy Snipcard does not read, and left alone.
TEST_F(CopyMergeTest, WithTheMergeOffACopyIsNamedAndLeftAlone) {
  OpenBook({{"a", "1"}});
  PutFile(File(Copy), TextFileOf({{"a", "1"}, {"b", "2"}}));
  EXPECT_FALSE(book_.ReloadIfChangedOutside());
  PutFile(File("scard.txt"), TextFileOf({{"a", "1 outside"}}));
  EXPECT_TRUE(book_.ReloadIfChangedOutside());
  EXPECT_EQ(Exported(), (Entries{{"a", "1 outside"}}));
  EXPECT_EQ(FileBytes(File(Copy)), TextFileOf({{"a", "1"}, {"b", "2"}}));
  EXPECT_FALSE(Exists(File(MergedCopiesFolderName)));
  ASSERT_EQ(view_.messages.size(), 1u);
  EXPECT_NE(view_.messages[0].find("Snipcard reads only scard.txt"), std::string::npos);
}

// A link planted where the folder of merged copies goes leads nowhere: the copy is merged, stays
// where it is, and nothing is moved through the link.
TEST_F(CopyMergeTest, ALinkInPlaceOfTheFolderOfMergedCopiesIsNotFollowed) {
  ASSERT_EQ(::mkdir(File("elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("elsewhere", File(MergedCopiesFolderName).c_str()), 0);
  PutFile(File(Copy), TextFileOf({{"a", "1"}, {"b", "2"}}));
  book_.SetMergeOutsideChanges(true);
  OpenBook({{"a", "1"}});
  EXPECT_EQ(Exported(), (Entries{{"a", "1"}, {"b", "2"}}));
  EXPECT_TRUE(Exists(File(Copy)));
  EXPECT_FALSE(Exists(File("elsewhere/") + Copy));
  ASSERT_EQ(view_.messages.size(), 1u);
  EXPECT_NE(view_.messages[0].find("stays where it is"), std::string::npos);
  EXPECT_FALSE(book_.ReloadIfChangedOutside());  // merged once, not again
  EXPECT_EQ(Exported(), (Entries{{"a", "1"}, {"b", "2"}}));
}

}  // namespace
