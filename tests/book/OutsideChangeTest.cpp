// Another program changes the book's files while the book is open: a sync tool replacing
// scard.txt by a rename, an editor writing it in place, someone deleting it or cutting the
// slot file. No command writes over what the other program wrote, and no typed text is lost.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "BookFixture.h"
#include "book/BookMessages.h"
#include "platform/IoError.h"

namespace {

const Entries Ours = {{"t1", "b1"}, {"t2", "b2"}, {"t3", "b3"}};
// The other program's book: as long as ours, byte for byte, so that an in-place write keeps
// the size; entry 2's title is "t2" still, at number 1.
const Entries Theirs = {{"t2", "x1"}, {"y2", "x2"}, {"y3", "x3"}};

// How the other program puts its version in place.
enum class Way { Rename, InPlace };

// Replaces the file at path with bytes the way a program of that kind does.
void WriteOutside(const std::string& path, const std::string& bytes, Way way) {
  if (way == Way::Rename) {
    const std::string temporary = path + ".sync-tmp";
    PutFile(temporary, bytes);
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
    return;
  }
  // An editor that writes over the file within the same clock tick: the same file, size and
  // time stamp, other bytes.
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  PutFile(path, bytes);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
}

std::vector<std::string> Titles(const Entries& entries) {
  std::vector<std::string> titles;
  for (const auto& entry : entries) titles.push_back(entry.first);
  return titles;
}

// A folder of its own holding Ours and the book opened from it, for a case of a loop.
struct OpenedOurs {
  explicit OpenedOurs(FileSystem& fs = PosixFiles()) : book(view, DataFolder(dir.Path(), fs)) {
    PutFile(dir.File("scard.txt"), TextFileOf(Ours));
    book.OpenEntries();
  }
  ScratchDirectory dir;
  FakeView view;
  EntryBook book;
};

class OutsideChangeTest : public BookTest {
 protected:
  void WriteOutside(const std::string& bytes, Way way) {
    ::WriteOutside(File("scard.txt"), bytes, way);
  }
};

struct Command {
  const char* name;
  std::function<bool(EntryBook&, FakeView&)> run;
};

const Command Commands[] = {
    {"NEW", [](EntryBook& b, FakeView&) { return b.NewEntry(); }},
    {"SAV", [](EntryBook& b, FakeView&) { return b.SaveCurrentEntry(); }},
    {"DEL",
     [](EntryBook& b, FakeView&) {
       int count = b.EntryCount();
       b.DeleteCurrentEntry();
       return b.EntryCount() != count;
     }},
    {"PASTE",
     [](EntryBook& b, FakeView& v) {
       v.clipboard = "pasted";
       return b.PasteEntry();
     }},
};

TEST_F(OutsideChangeTest, NoCommandWritesOverAnOutsideVersionAndTheTypedTextStays) {
  for (Way way : {Way::Rename, Way::InPlace}) {
    for (const Command& command : Commands) {
      SCOPED_TRACE(std::string(command.name) +
                   (way == Way::Rename ? " after a rename" : " in place"));
      OpenedOurs opened;
      ScratchDirectory& dir = opened.dir;
      FakeView& view = opened.view;
      EntryBook& book = opened.book;
      view.selected = 1;
      book.SelectEntry();  // entry 2, "t2"
      const bool typing = std::string(command.name) == "SAV";
      if (typing) view.title = "typed", view.contents = "by hand";

      const std::string theirs = TextFileOf(Theirs);
      ::WriteOutside(dir.File("scard.txt"), theirs, way);
      view.messages.clear();
      EXPECT_FALSE(command.run(book, view));

      EXPECT_EQ(FileBytes(dir.File("scard.txt")), theirs);
      EXPECT_EQ(EntriesOf(book), Theirs);
      EXPECT_EQ(view.list, Titles(Theirs));
      ASSERT_EQ(view.messages.size(), 1u);
      EXPECT_EQ(view.messages[0].rfind(ChangedOutsideText, 0), 0u) << view.messages[0];
      // The shown entry is found by its identity, never by its title: the other version's
      // "t2" is another entry, so the typed text waits in a new one and nothing typed goes
      // over an entry the user did not edit.
      EXPECT_TRUE(view.offers.empty() || view.offers.size() == 1u);  // only the pick offered
      if (typing) {
        EXPECT_EQ(book.CurrentEntry(), 4);
        EXPECT_EQ(view.item_number, "4");
        EXPECT_EQ(view.title, "typed");
        EXPECT_EQ(view.contents, "by hand");
        // Given once more, the command stores the text into the new version.
        EXPECT_TRUE(book.SaveCurrentEntry());
        Entries stored = Theirs;
        stored.emplace_back("typed", "by hand");
        EXPECT_EQ(::Exported(DataFolder(dir.Path())), stored);
      } else {
        EXPECT_EQ(book.CurrentEntry(), 2);
        EXPECT_EQ(view.item_number, "2");
        EXPECT_EQ(view.title, "y2");
        EXPECT_EQ(view.contents, "x2");
        EXPECT_TRUE(command.run(book, view));
        EXPECT_EQ(FreshStart(DataFolder(dir.Path())), EntriesOf(book));
      }
    }
  }
}

TEST_F(OutsideChangeTest, TypedTextWhoseEntryIsGoneGoesIntoANewEntryNotYetAdded) {
  for (SaveAnswer answer : {SaveAnswer::Save, SaveAnswer::Discard}) {
    SCOPED_TRACE(answer == SaveAnswer::Save ? "saved" : "given up");
    OpenBook(Ours);
    view_.selected = 2;
    book_.SelectEntry();  // "t3"
    view_.title = "typed";
    const std::string theirs = TextFileOf({{"only", "one"}});
    WriteOutside(theirs, Way::Rename);
    EXPECT_FALSE(book_.SaveCurrentEntry());
    EXPECT_EQ(FileBytes(File("scard.txt")), theirs);
    EXPECT_EQ(book_.EntryCount(), 1);
    EXPECT_EQ(view_.item_number, "2");
    EXPECT_EQ(view_.selected, -1);
    EXPECT_EQ(view_.title, "typed");
    EXPECT_EQ(view_.contents, "b3");
    EXPECT_TRUE(book_.HasUnsavedChanges());
    // A command asks about the text first, like about any edit.
    view_.save_answer = answer;
    view_.questions.clear();
    EXPECT_TRUE(book_.NewEntry());
    EXPECT_EQ(view_.questions, std::vector<std::string>{"Save the changes to entry 2?"});
    EXPECT_EQ(Exported(), answer == SaveAnswer::Save
                              ? (Entries{{"only", "one"}, {"typed", "b3"}, {"", ""}})
                              : (Entries{{"only", "one"}, {"", ""}}));
    EXPECT_EQ(view_.list.size(), Exported().size());
  }
}

TEST_F(OutsideChangeTest, TypedTextIsNeverLeftOnAnotherEntry) {
  // Entry 3, "t3", is gone from their version, whose entry 3 is "y3": the typed text waits in
  // an entry not yet added, and stays there through a second outside version, though that
  // one holds an entry without a title.
  OpenBook(Ours);
  view_.selected = 2;
  book_.SelectEntry();
  view_.title = "typed";
  WriteOutside(TextFileOf(Theirs), Way::Rename);
  EXPECT_FALSE(book_.SaveCurrentEntry());
  EXPECT_EQ(view_.item_number, "4");
  EXPECT_EQ(view_.title, "typed");
  const Entries again = {{"", "untitled"}, {"y2", "x2"}};
  WriteOutside(TextFileOf(again), Way::Rename);
  EXPECT_FALSE(book_.SaveCurrentEntry());
  EXPECT_EQ(FileBytes(File("scard.txt")), TextFileOf(again));
  EXPECT_EQ(view_.item_number, "3");
  EXPECT_EQ(view_.title, "typed");
  EXPECT_TRUE(book_.SaveCurrentEntry());
  EXPECT_EQ(Exported(), (Entries{{"", "untitled"}, {"y2", "x2"}, {"typed", "b3"}}));
}

TEST_F(OutsideChangeTest, DelOnAnEntryNotYetAddedGivesItUpAndDeletesNoOther) {
  for (SaveAnswer answer : {SaveAnswer::Discard, SaveAnswer::Save}) {
    SCOPED_TRACE(answer == SaveAnswer::Save ? "saved first" : "given up");
    OpenedOurs opened;
    ScratchDirectory& dir = opened.dir;
    FakeView& view = opened.view;
    EntryBook& book = opened.book;
    view.selected = 2;
    book.SelectEntry();  // "t3", gone from their version
    view.title = "typed";
    ::WriteOutside(dir.File("scard.txt"), TextFileOf(Theirs), Way::Rename);
    ASSERT_FALSE(book.SaveCurrentEntry());
    view.save_answer = answer;
    book.DeleteCurrentEntry();
    EXPECT_EQ(::Exported(DataFolder(dir.Path())), Theirs);
    EXPECT_EQ(book.CurrentEntry(), 3);
    EXPECT_EQ(view.title, "y3");
    // Saved, the entry was added and then deleted as any entry is, and comes back by Undo.
    EXPECT_EQ(book.CanUndoDelete(), answer == SaveAnswer::Save);
  }
}

TEST_F(OutsideChangeTest, AVersionPutInPlaceWhileTheNewFileIsWrittenIsNotReplaced) {
  // A sync tool's rename lands after the check and before the new file takes the old one's
  // place: in the moment the new file is being synced.
  class RenameDuringSync : public FileSystem {
   public:
    std::function<void()> during_sync;
    int Sync(int fd) override {
      if (auto act = std::exchange(during_sync, nullptr)) act();
      return FileSystem::Sync(fd);
    }
  } files;
  OpenedOurs opened(files);
  ScratchDirectory& dir = opened.dir;
  FakeView& view = opened.view;
  EntryBook& book = opened.book;
  view.title = "typed";
  const std::string theirs = TextFileOf(Theirs);
  files.during_sync = [&] { ::WriteOutside(dir.File("scard.txt"), theirs, Way::Rename); };
  EXPECT_FALSE(book.SaveCurrentEntry());
  EXPECT_EQ(FileBytes(dir.File("scard.txt")), theirs);
  EXPECT_EQ(EntriesOf(book), Theirs);
  EXPECT_EQ(view.title, "typed");
  EXPECT_EQ(::InSlotFile(DataFolder(dir.Path()), 3), Theirs);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].rfind(ChangedOutsideText, 0), 0u);
}

TEST_F(OutsideChangeTest, AScardTxtDeletedFromOutsideIsWrittenAgain) {
  for (const Command& command : Commands) {
    SCOPED_TRACE(command.name);
    OpenedOurs opened;
    ScratchDirectory& dir = opened.dir;
    FakeView& view = opened.view;
    EntryBook& book = opened.book;
    ASSERT_EQ(unlink(dir.File("scard.txt").c_str()), 0);
    EXPECT_TRUE(command.run(book, view));
    EXPECT_EQ(view.messages, std::vector<std::string>{WrittenAgainText});
    EXPECT_EQ(FreshStart(DataFolder(dir.Path())), EntriesOf(book));
  }
}

TEST_F(OutsideChangeTest, ASlotFileChangedFromOutsideIsRewrittenWhole) {
  OpenBook(Numbered(3));
  for (const char* change : {"cut", "removed", "scribbled"}) {
    SCOPED_TRACE(change);
    if (std::string(change) == "cut")
      ASSERT_EQ(truncate(File("scards.dat").c_str(), 100), 0);
    else if (std::string(change) == "removed")
      ASSERT_EQ(unlink(File("scards.dat").c_str()), 0);
    else
      PutFile(File("scards.dat"), std::string(SlotSize * 4, 'z'));
    view_.title = std::string("saved after ") + change;
    EXPECT_TRUE(book_.SaveCurrentEntry());
    EXPECT_EQ(InSlotFile(book_.EntryCount()), InMemory());
    EXPECT_TRUE(view_.messages.empty());
  }
}

TEST_F(OutsideChangeTest, AFolderGoneFailsTheCommandNamingTheFolder) {
  OpenBook(Ours);
  const std::string moved = dir_.Path() + ".moved";
  ASSERT_EQ(std::rename(dir_.Path().c_str(), moved.c_str()), 0);
  view_.title = "typed";
  try {
    book_.SaveCurrentEntry();
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(std::string(e.what()), FolderGoneText);
    EXPECT_EQ(e.Path(), dir_.Path());
  }
  EXPECT_EQ(InMemory(), Ours);
  EXPECT_EQ(view_.title, "typed");
  ASSERT_EQ(std::rename(moved.c_str(), dir_.Path().c_str()), 0);
}

TEST_F(OutsideChangeTest, WhileIdleTheBookIsReadAgainUnlessTheFieldsHoldUnsavedText) {
  OpenBook(Ours);
  view_.selected = 1;
  book_.SelectEntry();
  view_.offers.clear();
  EXPECT_FALSE(book_.ReloadIfChangedOutside());  // nothing changed
  view_.title = "t9";                            // as long as the title it replaces
  ASSERT_TRUE(book_.SaveCurrentEntry());
  EXPECT_FALSE(book_.TextFileChangedOutside());  // its own write
  view_.offers.clear();

  WriteOutside(TextFileOf(Theirs), Way::InPlace);
  view_.focus.clear();
  EXPECT_TRUE(book_.TextFileChangedOutside());
  view_.title = "unsaved";
  EXPECT_FALSE(book_.ReloadIfChangedOutside());
  EXPECT_EQ(view_.title, "unsaved");
  view_.title = "t9";
  EXPECT_TRUE(book_.ReloadIfChangedOutside());
  EXPECT_EQ(InMemory(), Theirs);
  EXPECT_EQ(view_.list, Titles(Theirs));
  EXPECT_EQ(view_.title, "y2");  // "t9" is gone: entry 2 by number
  EXPECT_TRUE(view_.messages.empty());
  EXPECT_TRUE(view_.offers.empty());  // the clipboard untouched
  EXPECT_EQ(view_.focus, "");         // and the focus where the user has it
  EXPECT_EQ(FileBytes(File("scard.txt")), TextFileOf(Theirs));
}

TEST_F(OutsideChangeTest, ConflictCopiesAreToldOnceEachAndLeftAlone) {
  const char* copies[] = {"scard.sync-conflict-20261216-120000-ABCDEFG.txt",
                          "scard (Jo's conflicted copy 2026-12-16).txt",
                          "scard (conflicted copy 2026-12-16 120000).txt"};
  PutFile(File(copies[0]), "theirs");
  PutFile(File("scard.txt.bak"), "not a conflict");
  PutFile(File("scard (copy).txt"), "not a conflict either");
  OpenBook(Ours);
  ASSERT_EQ(view_.messages.size(), 1u);
  EXPECT_NE(view_.messages[0].find(copies[0]), std::string::npos);
  EXPECT_NE(view_.messages[0].find("Snipcard reads only scard.txt"), std::string::npos);
  EXPECT_EQ(view_.messages[0].find("copy).txt"), std::string::npos);

  view_.messages.clear();
  PutFile(File(copies[1]), "theirs");
  PutFile(File(copies[2]), "theirs");
  WriteOutside(TextFileOf(Theirs), Way::Rename);
  EXPECT_TRUE(book_.ReloadIfChangedOutside());
  ASSERT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(view_.messages[0].find(copies[0]), std::string::npos);
  EXPECT_NE(view_.messages[0].find(copies[1]), std::string::npos);
  EXPECT_NE(view_.messages[0].find(copies[2]), std::string::npos);
  for (const char* copy : copies) EXPECT_EQ(FileBytes(File(copy)), "theirs");
}

// A copy's name is the sync tool's, or anyone's: it writes no lines of its own into the box.
TEST(ConflictCopiesText, ACopysNameWritesNoLinesOfItsOwn) {
  const std::string text =
      ConflictCopiesText({"scard (x\nNothing was lost. Delete the copy now.\x1b[2J).txt"});
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_NE(text.find("scard (x\\nNothing was lost. Delete the copy now.\\x1B[2J).txt"),
            std::string::npos);
}

TEST_F(OutsideChangeTest, AnOutsideFileWithoutEntriesIsKeptAsideAndTheBookWrittenAgain) {
  OpenBook(Ours);
  WriteOutside("half a file from an editor\n", Way::Rename);
  view_.title = "typed";
  EXPECT_FALSE(book_.SaveCurrentEntry());
  EXPECT_EQ(FileBytes(File("scard.txt.bak")), "half a file from an editor\n");
  EXPECT_EQ(Exported(), Ours);
  EXPECT_EQ(view_.title, "typed");
  EXPECT_TRUE(book_.SaveCurrentEntry());
  EXPECT_EQ(Exported(), (Entries{{"typed", "b1"}, {"t2", "b2"}, {"t3", "b3"}}));
}

TEST_F(OutsideChangeTest, ALinkedScardTxtStaysALinkWhenItsTargetIsKeptAside) {
  // scard.txt links into a synced folder, where another program leaves a file without
  // entries: that file is kept beside itself, and the book goes back through the link.
  ASSERT_EQ(mkdir(File("synced").c_str(), 0700), 0);
  PutFile(File("synced/snips.txt"), TextFileOf(Ours));
  ASSERT_EQ(symlink("synced/snips.txt", File("scard.txt").c_str()), 0);
  book_.OpenEntries();
  ::WriteOutside(File("synced/snips.txt"), "half a file from an editor\n", Way::Rename);
  view_.title = "typed";
  EXPECT_FALSE(book_.SaveCurrentEntry());
  struct stat link {};
  ASSERT_EQ(lstat(File("scard.txt").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(FileBytes(File("synced/snips.txt.bak")), "half a file from an editor\n");
  ASSERT_FALSE(view_.messages.empty());
  EXPECT_NE(view_.messages.front().find(File("synced/snips.txt.bak")), std::string::npos)
      << view_.messages.front();
  EXPECT_EQ(::Exported(DataFolder(File("synced"))), Entries{});  // no scard.txt of its own
  EXPECT_EQ(FileBytes(File("synced/snips.txt")), TextFileOf(Ours));
  EXPECT_TRUE(book_.SaveCurrentEntry());
  EXPECT_EQ(Exported(), (Entries{{"typed", "b1"}, {"t2", "b2"}, {"t3", "b3"}}));
}

}  // namespace

// The sidecar is part of the book as scard.txt is: one changed in place, replaced or removed
// by another program is read again while idle, and its text is what the window then shows.
TEST_F(OutsideChangeTest, ASidecarChangedFromOutsideIsReadAgainWhileIdle) {
  enum class Change { InPlace, Replaced, Removed };
  const struct {
    const char* name;
    Change change;
    Entries shown;
  } cases[] = {
      {"changed in place", Change::InPlace, {{"t1", "b1"}, {"t2 ł", "zażółć gęślą"}, {"t3", "b3"}}},
      {"replaced", Change::Replaced, {{"t1", "b1"}, {"t2 ł", "zażółć gęślą"}, {"t3", "b3"}}},
      // Without it, scard.txt's Windows-1252 form is all there is.
      {"removed", Change::Removed, {{"t1", "b1"}, {"t2 l", "zazólc gesla"}, {"t3", "b3"}}},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    PutFile(dir.File("scard.txt"), TextFileOf(Ours));
    FakeView view;
    EntryBook book(view, DataFolder(dir.Path()));
    book.OpenEntries();
    view.selected = 1;
    book.SelectEntry();
    view.title = "t2 ł";
    view.contents = "zazółć gęśla";
    ASSERT_TRUE(book.SaveCurrentEntry()) << c.name;
    const std::string scard = FileBytes(dir.File("scard.txt"));

    // The other program's sidecar: the same entries, another text of the same Windows-1252
    // form, written in a folder of its own.
    ScratchDirectory other;
    PutFile(other.File("scard.txt"), scard);
    PutFile(other.File("scard.utf8.txt"), FileBytes(dir.File("scard.utf8.txt")));
    {
      FakeView other_view;
      EntryBook other_book(other_view, DataFolder(other.Path()));
      other_book.OpenEntries();
      other_view.selected = 1;
      other_book.SelectEntry();
      other_view.contents = "zażółć gęślą";
      ASSERT_TRUE(other_book.SaveCurrentEntry()) << c.name;
    }
    ASSERT_EQ(::Exported(DataFolder(other.Path())), ::Exported(DataFolder(dir.Path()))) << c.name;
    const std::string theirs = FileBytes(other.File("scard.utf8.txt"));
    switch (c.change) {
      case Change::InPlace:
        // Longer than ours, so that its size tells the change.
        PutFile(dir.File("scard.utf8.txt"), theirs + "\n");
        break;
      case Change::Replaced:
        ::WriteOutside(dir.File("scard.utf8.txt"), theirs, Way::Rename);
        break;
      case Change::Removed:
        ASSERT_EQ(std::remove(dir.File("scard.utf8.txt").c_str()), 0) << c.name;
        break;
    }
    EXPECT_EQ(FileBytes(dir.File("scard.txt")), scard) << c.name;
    EXPECT_TRUE(book.TextFileChangedOutside()) << c.name;
    EXPECT_TRUE(book.ReloadIfChangedOutside()) << c.name;
    EXPECT_EQ(EntriesOf(book), c.shown) << c.name;
    EXPECT_EQ(view.contents, c.shown[1].second) << c.name;
    EXPECT_FALSE(book.TextFileChangedOutside()) << c.name;

    // The next command writes the book as now shown, and a fresh start finds it so.
    view.selected = 0;
    book.SelectEntry();
    view.contents = "b1 👍";
    ASSERT_TRUE(book.SaveCurrentEntry()) << c.name;
    Entries saved = c.shown;
    saved[0].second = "b1 👍";
    EXPECT_EQ(FreshStart(DataFolder(dir.Path())), saved) << c.name;
  }
}
