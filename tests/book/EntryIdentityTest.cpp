// Another machine's version of scard.txt arrives while the book is open: the entry shown and
// the entry the typed text belongs to are found by identity, never by number or title; with
// the merge on, a command that finds the file changed merges both versions entry by entry.
#include <cstdio>
#include <functional>
#include <string>

#include "BookFixture.h"
#include "book/BookMessages.h"

namespace {

class EntryIdentityTest : public BookTest {
 protected:
  // The other machine's version, put in place as a sync tool does: by a rename.
  void Arrives(const Entries& theirs) {
    const std::string temporary = File("scard.txt.sync-tmp");
    PutFile(temporary, TextFileOf(theirs));
    ASSERT_EQ(std::rename(temporary.c_str(), File("scard.txt").c_str()), 0);
  }
  void Show(int n) {
    view_.selected = n - 1;
    book_.SelectEntry();
  }
};

// The wrong-entry cases, each with the merge off and on: the typed text lands on the entry
// it was typed into, or on a new one, and no other entry loses its text.
TEST_F(EntryIdentityTest, TypedTextNeverLandsOnAnotherEntry) {
  for (bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merge on" : "merge off");
    // A new entry, not yet saved, whose number the other version gives an entry of its own.
    {
      OpenBook({{"a", "1"}, {"b", "2"}});
      book_.SetMergeOutsideChanges(merge);
      ASSERT_TRUE(book_.NewEntry());
      view_.title = "MINE";
      Arrives({{"a", "1"}, {"b", "2"}, {"OTHER", "theirs"}});
      if (!merge) {
        EXPECT_FALSE(book_.SaveCurrentEntry());
      }
      EXPECT_TRUE(book_.SaveCurrentEntry());
      EXPECT_EQ(Exported(), (Entries{{"a", "1"}, {"b", "2"}, {"OTHER", "theirs"}, {"MINE", ""}}));
    }
    // The shown entry deleted on the other machine while its text is being edited.
    {
      OpenBook({{"E01", "1"}, {"E02", "2"}, {"E03", "3"}, {"E04", "4"}});
      book_.SetMergeOutsideChanges(merge);
      Show(3);
      view_.contents = "edited";
      Arrives({{"E01", "1"}, {"E02", "2"}, {"E04", "4"}});
      if (!merge) {
        EXPECT_FALSE(book_.SaveCurrentEntry());
        EXPECT_EQ(book_.CurrentEntry(), 4);  // waiting in a new entry
        EXPECT_TRUE(book_.SaveCurrentEntry());
        EXPECT_EQ(Exported(),
                  (Entries{{"E01", "1"}, {"E02", "2"}, {"E04", "4"}, {"E03", "edited"}}));
      } else {
        EXPECT_TRUE(book_.SaveCurrentEntry());
        EXPECT_EQ(Exported(),
                  (Entries{{"E01", "1"}, {"E02", "2"}, {"E03", "edited"}, {"E04", "4"}}));
      }
    }
    // Two entries of one title, the second being edited, an entry before them deleted.
    {
      OpenBook({{"Note", "first"}, {"x", "y"}, {"Note", "second"}});
      book_.SetMergeOutsideChanges(merge);
      Show(3);
      view_.contents = "second, edited";
      Arrives({{"Note", "first"}, {"Note", "second"}});
      if (!merge) {
        EXPECT_FALSE(book_.SaveCurrentEntry());
        EXPECT_EQ(book_.CurrentEntry(), 2);
      }
      EXPECT_TRUE(book_.SaveCurrentEntry());
      EXPECT_EQ(Exported(), (Entries{{"Note", "first"}, {"Note", "second, edited"}}));
    }
  }
}

TEST_F(EntryIdentityTest, AnIdleReloadShowsTheSameEntryAndKeepsUndoDelete) {
  OpenBook({{"Note", "first"}, {"x", "y"}, {"Note", "second"}, {"gone", "soon"}});
  Show(4);
  book_.DeleteCurrentEntry();
  ASSERT_TRUE(book_.CanUndoDelete());
  Show(3);
  // The other machine deletes "x": the shown note is entry 2 now, not the first "Note".
  Arrives({{"Note", "first"}, {"Note", "second"}});
  ASSERT_TRUE(book_.ReloadIfChangedOutside());
  EXPECT_EQ(book_.CurrentEntry(), 2);
  EXPECT_EQ(view_.contents, "second");
  EXPECT_EQ(view_.selected, 1);
  // The deleted entry is in neither version: it can still be put back.
  ASSERT_TRUE(book_.CanUndoDelete());
  book_.UndoDelete();
  EXPECT_EQ(Exported(), (Entries{{"Note", "first"}, {"Note", "second"}, {"gone", "soon"}}));

  // One the other version holds again cannot: it would be there twice.
  book_.DeleteCurrentEntry();
  ASSERT_TRUE(book_.CanUndoDelete());
  Arrives({{"Note", "first"}, {"Note", "second"}, {"gone", "soon"}});
  ASSERT_TRUE(book_.ReloadIfChangedOutside());
  EXPECT_FALSE(book_.CanUndoDelete());
}

struct MergeCase {
  const char* name;
  Entries theirs;
  std::function<void(EntryBook&, FakeView&)> command;
  Entries merged;
  bool both_edited;
};

TEST_F(EntryIdentityTest, ACommandMergesAnOutsideVersionEntryByEntry) {
  const Entries ours = {{"t1", "b1"}, {"t2", "b2"}, {"t3", "b3"}};
  auto save = [](const char* title) {
    return [title](EntryBook& book, FakeView& view) {
      view.selected = 1;
      book.SelectEntry();
      view.title = title;
      EXPECT_TRUE(book.SaveCurrentEntry());
    };
  };
  const MergeCase cases[] = {
      {"edited there, saved here",
       {{"t1", "b1"}, {"t2", "b2"}, {"t3", "there"}},
       save("here"),
       {{"t1", "b1"}, {"here", "b2"}, {"t3", "there"}},
       false},
      // Without a sidecar an entry edited there is known by its text alone: both are kept.
      {"edited on both",
       {{"t1", "b1"}, {"there", "b2"}, {"t3", "b3"}},
       save("here"),
       {{"t1", "b1"}, {"there", "b2"}, {"here", "b2"}, {"t3", "b3"}},
       false},
      {"deleted there, saved here",
       {{"t1", "b1"}, {"t3", "b3"}},
       save("here"),
       {{"t1", "b1"}, {"here", "b2"}, {"t3", "b3"}},
       false},
      {"added on both",
       {{"t1", "b1"}, {"t2", "b2"}, {"t3", "b3"}, {"theirs", "new"}},
       [](EntryBook& book, FakeView&) { EXPECT_TRUE(book.NewEntry()); },
       {{"t1", "b1"}, {"t2", "b2"}, {"t3", "b3"}, {"theirs", "new"}, {"", ""}},
       false},
      {"deleted here, edited elsewhere there",
       {{"t1", "changed"}, {"t2", "b2"}, {"t3", "b3"}},
       [](EntryBook& book, FakeView& view) {
         view.selected = 2;
         book.SelectEntry();
         book.DeleteCurrentEntry();
       },
       {{"t1", "changed"}, {"t2", "b2"}},
       false},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenBook(ours);
    book_.SetMergeOutsideChanges(true);
    Arrives(c.theirs);
    view_.messages.clear();
    c.command(book_, view_);
    EXPECT_EQ(Exported(), c.merged);
    EXPECT_EQ(EntriesOf(book_), c.merged);
    EXPECT_EQ(FreshStart(DataFolder(dir_.Path())), c.merged);
    std::vector<std::string> titles;
    for (const auto& entry : c.merged) titles.push_back(entry.first);
    EXPECT_EQ(view_.list, titles);
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].rfind(MergedOutsideText, 0), 0u) << view_.messages[0];
    EXPECT_EQ(view_.messages[0].find(OtherVersionMark) != std::string::npos, c.both_edited);
  }
}

TEST_F(EntryIdentityTest, WithTheMergeOffTheOutsideVersionIsShownAndNothingWritten) {
  OpenBook({{"t1", "b1"}, {"t2", "b2"}});
  book_.SetMergeOutsideChanges(true);
  book_.SetMergeOutsideChanges(false);
  const Entries theirs = {{"t1", "there"}, {"t2", "b2"}};
  Arrives(theirs);
  view_.messages.clear();
  EXPECT_FALSE(book_.NewEntry());
  EXPECT_EQ(FileBytes(File("scard.txt")), TextFileOf(theirs));
  EXPECT_EQ(EntriesOf(book_), theirs);
  ASSERT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(view_.messages[0].rfind(ChangedOutsideText, 0), 0u);
}

}  // namespace
