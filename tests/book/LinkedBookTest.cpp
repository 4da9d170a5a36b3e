// Links in the data folder, which a synced folder can carry in from another machine: the book's
// files are never written through one, except a scard.txt that was the user's own link to the
// user's own file when the run began, and that one only to where it led then.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "BookFixture.h"
#include "book/BookMessages.h"
#include "platform/IoError.h"
#include "prefs/Preferences.h"

namespace {

const Entries Ours = {{"t1", "b1"}, {"t2", "b2"}};
const Entries Theirs = {{"y1", "x1"}};

bool IsLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Replaces the file at path by a symbolic link to target.
void PlantLink(const std::string& target, const std::string& path) {
  ::unlink(path.c_str());
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
}

// The error that f raised, or an error of code 0 when it raised none.
template <class F>
IoError ErrorOf(F f) {
  try {
    f();
  } catch (const IoError& e) {
    return e;
  }
  return IoError(0);
}

// The book opened in the folder "book" of a scratch folder, beside which lies the file a
// planted link points at: "../home-file.txt", as a peer's link reaches out of a synced folder.
class LinkedBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(dir_.File("book").c_str(), 0700), 0);
    PutFile(Home(), home_bytes_);
  }
  std::string File(const std::string& name) const { return dir_.File("book/" + name); }
  std::string Home() const { return dir_.File("home-file.txt"); }
  void Open(const Entries& entries) {
    PutFile(File(EntryTextFileName), TextFileOf(entries));
    book_.OpenEntries();
  }

  ScratchDirectory dir_;
  const std::string home_bytes_ = TextFileOf(Theirs);
  FaultyFileSystem files_;
  DataFolder folder_{dir_.File("book"), files_};
  FakeView view_;
  EntryBook book_{view_, folder_};
};

TEST_F(LinkedBookTest, APlantedLinkIsNeverWrittenThrough) {
  for (const char* name : {SlotFileName, PreferencesFileName, EntryTextFileName}) {
    SCOPED_TRACE(name);
    ScratchDirectory dir;
    ASSERT_EQ(::mkdir(dir.File("book").c_str(), 0700), 0);
    const std::string home = dir.File("home-file.txt"),
                      path = dir.File(std::string("book/") + name);
    PutFile(home, home_bytes_);
    DataFolder folder(dir.File("book"));
    FakeView view;
    EntryBook book(view, folder);
    PutFile(dir.File("book/scard.txt"), TextFileOf(Ours));
    book.OpenEntries();
    SavePreferences(folder, Preferences{});
    PlantLink("../home-file.txt", path);

    view.title = "typed";
    const IoError saved = ErrorOf([&] { book.SaveCurrentEntry(); });
    const IoError preferences = ErrorOf([&] { SavePreferences(folder, Preferences{}); });
    if (name == std::string(EntryTextFileName)) {
      // Read, it may show the other file; written through, never: the command says why.
      EXPECT_EQ(saved.Code(), ErrorAccessDenied);
      EXPECT_STREQ(saved.what(), LinkRefusedText);
      EXPECT_EQ(saved.Path(), path);
    } else {
      EXPECT_EQ(saved.Code(), 0) << saved.what();
    }
    if (name == std::string(PreferencesFileName)) {
      EXPECT_EQ(preferences.Code(), ErrorAccessDenied);
    }
    EXPECT_EQ(FileBytes(home), home_bytes_);
    EXPECT_EQ(ListDirectory(dir.Path()), "book home-file.txt");
    // The working copy is made again beside the other files, in the link's place.
    EXPECT_EQ(IsLink(dir.File("book/scards.dat")), false);
    EXPECT_EQ(IsLink(path), name != std::string(SlotFileName));
  }
}

TEST_F(LinkedBookTest, ALinkThatAppearsWhileRunningStopsEveryWriteUntilTheNextStart) {
  Open(Ours);
  PlantLink("../home-file.txt", File(EntryTextFileName));
  view_.title = "typed";
  EXPECT_STREQ(ErrorOf([&] { book_.SaveCurrentEntry(); }).what(), LinkRefusedText);
  // Taken away again, the link has still said enough: this run writes no scard.txt.
  ::unlink(File(EntryTextFileName).c_str());
  PutFile(File(EntryTextFileName), TextFileOf(Ours));
  EXPECT_STREQ(ErrorOf([&] { book_.NewEntry(); }).what(), LinkRefusedText);
  EXPECT_EQ(FileBytes(File(EntryTextFileName)), TextFileOf(Ours));
  EXPECT_EQ(FileBytes(Home()), home_bytes_);

  FakeView view;
  EntryBook restarted(view, DataFolder(dir_.File("book")));
  restarted.OpenEntries();
  view.title = "typed";
  EXPECT_TRUE(restarted.SaveCurrentEntry());
  EXPECT_EQ(Exported(DataFolder(dir_.File("book"))), (Entries{{"typed", "b1"}, {"t2", "b2"}}));
}

TEST_F(LinkedBookTest, ASlotFileLinkIsReplacedAndADanglingOneMakesNothing) {
  Open(Ours);
  for (const char* target : {"../made-by-a-link.dat", "/nonexistent-snipcard-folder/x.dat"}) {
    SCOPED_TRACE(target);
    PlantLink(target, File(SlotFileName));
    view_.title = std::string("typed ") + target;
    EXPECT_TRUE(book_.SaveCurrentEntry());
    EXPECT_FALSE(IsLink(File(SlotFileName)));
    EXPECT_EQ(InSlotFile(DataFolder(dir_.File("book")), 2),
              Exported(DataFolder(dir_.File("book"))));
  }
  EXPECT_EQ(ListDirectory(dir_.Path()), "book home-file.txt");

  // Planted while idle, beside an outside version read then: the reading rebuilds the working
  // copy in the link's place.
  PlantLink("../home-file.txt", File(SlotFileName));
  PutFile(File("incoming"), TextFileOf(Theirs));
  ASSERT_EQ(std::rename(File("incoming").c_str(), File(EntryTextFileName).c_str()), 0);
  EXPECT_TRUE(book_.ReloadIfChangedOutside());
  EXPECT_EQ(EntriesOf(book_), Theirs);
  EXPECT_FALSE(IsLink(File(SlotFileName)));
  EXPECT_EQ(InSlotFile(DataFolder(dir_.File("book")), 1), Theirs);
  EXPECT_EQ(FileBytes(Home()), home_bytes_);
}

// The user's own link into another folder, as the README describes it: followed from the start
// on, to where it led then.
TEST_F(LinkedBookTest, TheUsersOwnLinkIsWrittenThroughToWhereItLedAtTheStart) {
  ASSERT_EQ(::mkdir(dir_.File("synced").c_str(), 0700), 0);
  PutFile(dir_.File("synced/a.txt"), TextFileOf(Ours));
  ASSERT_EQ(::symlink("../synced/a.txt", File(EntryTextFileName).c_str()), 0);
  book_.OpenEntries();
  view_.title = "typed";
  EXPECT_TRUE(book_.SaveCurrentEntry());
  EXPECT_TRUE(IsLink(File(EntryTextFileName)));
  EXPECT_EQ(Exported(DataFolder(dir_.File("synced"))), Entries{});
  EXPECT_EQ(ListDirectory(dir_.File("synced")), "a.txt");
  FakeView view;
  EntryBook fresh(view, DataFolder(dir_.File("book")));
  fresh.OpenEntries();
  EXPECT_EQ(EntriesOf(fresh), (Entries{{"typed", "b1"}, {"t2", "b2"}}));
}

// A link that led anywhere but to a regular file of the user's own at the start is read, and
// never written through.
TEST_F(LinkedBookTest, ALinkNotToAFileOfTheUsersOwnIsOnlyRead) {
  const struct {
    const char* name;
    const char* target;
    bool others;
  } cases[] = {
      {"another user's file", "../home-file.txt", true},
      {"nothing", "../no-such-book.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.others && ::geteuid() != 0) continue;  // only root can give a file away
    if (c.others) {
      ASSERT_EQ(::chown(Home().c_str(), 65534, 65534), 0);
    }
    PlantLink(c.target, File(EntryTextFileName));
    FakeView view;
    EntryBook book(view, DataFolder(dir_.File("book")));
    if (c.others) {
      book.OpenEntries();
      EXPECT_EQ(EntriesOf(book), Theirs);
      view.title = "typed";
      EXPECT_STREQ(ErrorOf([&] { book.SaveCurrentEntry(); }).what(), LinkRefusedText);
    } else {
      // A start without a book writes one: not through this link, which makes it fail.
      EXPECT_STREQ(ErrorOf([&] { book.OpenEntries(); }).what(), LinkRefusedText);
    }
    EXPECT_EQ(FileBytes(Home()), home_bytes_);
    EXPECT_EQ(ListDirectory(dir_.Path()), "book home-file.txt");
  }
}

// Every moment of a save, the link is pointed at another book: neither book is ever written
// with the other's entries, and the other book is never written at all.
TEST_F(LinkedBookTest, ALinkSwappedBetweenTwoBooksNeverWritesOneIntoTheOther) {
  ASSERT_EQ(::mkdir(dir_.File("synced").c_str(), 0700), 0);
  const std::string a = dir_.File("synced/a.txt"), b = dir_.File("synced/b.txt");
  const std::string link = File(EntryTextFileName);
  int swapped = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    PutFile(a, TextFileOf(Ours));
    PutFile(b, home_bytes_);
    PlantLink("../synced/a.txt", link);
    ::unlink(File(SlotFileName).c_str());
    FaultyFileSystem files;
    FakeView view;
    EntryBook book(view, DataFolder(dir_.File("book"), files));
    book.OpenEntries();
    view.title = "typed";
    bool reached = false;
    files.BeforeAnyCall(nth, [&] {
      reached = true;
      PlantLink("../synced/b.txt", link);
    });
    // A second save, after the first has perhaps read the other book through the link.
    for (int save = 0; save < 2; ++save) {
      try {
        book.SaveCurrentEntry();
      } catch (const IoError&) {
      }
    }
    if (!reached) break;
    ++swapped;
    EXPECT_EQ(FileBytes(b), home_bytes_);
    // a holds its own book, saved or not, and nothing of b's.
    const std::string bytes = FileBytes(a);
    EXPECT_TRUE(bytes == TextFileOf(Ours) || (bytes.find("title    =typed") != std::string::npos &&
                                              bytes.find("title    =t2") != std::string::npos &&
                                              bytes.find("x1") == std::string::npos))
        << bytes;
    EXPECT_EQ(ListDirectory(dir_.File("synced")), "a.txt b.txt");
  }
  EXPECT_GT(swapped, 10);
}

}  // namespace
