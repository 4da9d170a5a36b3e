// The store of the book's two files on its own, without a book to read them again: what a
// commit reports when another program changed scard.txt, and that it then wrote neither file.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <utility>

#include "BookFixture.h"
#include "book/BookStore.h"

namespace {

// Reads the book of two entries in the folder into book and writes its slots, as a start does.
void OpenTwoEntries(BookStore& store, BookStore::Slots& book) {
  ImportFindings found;
  ASSERT_TRUE(store.Read(
      [&](EntrySlot&& slot) { book.push_back(std::make_shared<const EntrySlot>(std::move(slot))); },
      found));
  ASSERT_EQ(store.Commit({}, {book, 1, 2, 2}, "1.2", false, BookStore::Guard::None),
            BookStore::Committed::Written);
}

// A file system that lets a test act while the new scard.txt is being synced, in the moment
// between the check and the rename.
class ActDuringSync : public FileSystem {
 public:
  std::function<void()> during_sync;
  int Sync(int fd) override {
    if (auto act = std::exchange(during_sync, nullptr)) act();
    return FileSystem::Sync(fd);
  }
};

void RenameInto(const std::string& path, const std::string& bytes) {
  PutFile(path + ".sync-tmp", bytes);
  ASSERT_EQ(std::rename((path + ".sync-tmp").c_str(), path.c_str()), 0);
}

TEST(BookStoreTest, ACommitReportsAnOutsideChangeAndThenWritesNeitherFile) {
  enum class Outside { Nothing, RenamedBefore, RenamedWhileWriting, Deleted };
  struct Case {
    const char* name;
    Outside outside;
    BookStore::Committed expected;
  };
  const Case cases[] = {
      {"untouched", Outside::Nothing, BookStore::Committed::Written},
      {"renamed over before the commit", Outside::RenamedBefore,
       BookStore::Committed::ChangedOutside},
      {"renamed over while the new file is synced", Outside::RenamedWhileWriting,
       BookStore::Committed::ChangedOutside},
      {"deleted", Outside::Deleted, BookStore::Committed::WrittenAnew},
  };
  const std::string theirs = TextFileOf({{"theirs", "x"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    ActDuringSync files;
    const DataFolder folder(dir.Path(), files);
    const std::string text = dir.File("scard.txt"), dat = dir.File("scards.dat");
    PutFile(text, TextFileOf(Numbered(2)));
    BookStore store(folder);
    BookStore::Slots book{nullptr};
    OpenTwoEntries(store, book);

    BookStore::Change change{book, 2, 2, 2};
    change.all[2] = std::make_shared<const EntrySlot>(MakeSlot("ours", "y"));
    const std::string slots_before = FileBytes(dat);
    if (c.outside == Outside::RenamedBefore) RenameInto(text, theirs);
    if (c.outside == Outside::RenamedWhileWriting)
      files.during_sync = [&] { RenameInto(text, theirs); };
    if (c.outside == Outside::Deleted) {
      ASSERT_EQ(unlink(text.c_str()), 0);
    }
    EXPECT_EQ(store.Commit(book, change, "1.2", true, BookStore::Guard::Check), c.expected);

    const Entries ours = {{"t1", "b1"}, {"ours", "y"}};
    if (c.expected == BookStore::Committed::ChangedOutside) {
      EXPECT_EQ(FileBytes(text), theirs);
      EXPECT_EQ(FileBytes(dat), slots_before);
      EXPECT_TRUE(store.TextChangedOutside());
    } else {
      EXPECT_EQ(Exported(folder), ours);
      EXPECT_EQ(InSlotFile(folder, 2), ours);
      EXPECT_FALSE(store.TextChangedOutside());
    }
  }
}

// Another version arrives after every look and right before the new file takes the old one's
// place, as a sync tool's rename held there would: the exchange brings it out, sees it is not
// the version read, and trades it back. Nothing of it is lost and the commit reports it, as it
// reports a change found by the looks before.
TEST(BookStoreTest, AVersionArrivingJustBeforeTheExchangeIsTradedBack) {
  const std::string theirs = TextFileOf({{"theirs", "x"}});
  for (bool arrives : {false, true}) {
    SCOPED_TRACE(arrives ? "arrives" : "nothing arrives");
    ScratchDirectory dir;
    FaultyFileSystem files;
    const DataFolder folder(dir.Path(), files);
    const std::string text = dir.File("scard.txt"), dat = dir.File("scards.dat");
    PutFile(text, TextFileOf(Numbered(2)));
    BookStore store(folder);
    BookStore::Slots book{nullptr};
    OpenTwoEntries(store, book);
    BookStore::Change change{book, 2, 2, 2};
    change.all[2] = std::make_shared<const EntrySlot>(MakeSlot("ours", "y"));
    const std::string slots_before = FileBytes(dat);
    bool exchanged = false;
    if (arrives) {
      files.Before(FaultyFileSystem::Call::Rename, 1, [&] {
        RenameInto(text, theirs);
        exchanged = true;
      });
    }
    const BookStore::Committed committed =
        store.Commit(book, change, "1.2", true, BookStore::Guard::Check);
    EXPECT_EQ(exchanged, arrives);
    EXPECT_EQ(ListDirectory(dir.Path()), "scard.txt scards.dat");
    if (arrives) {
      EXPECT_EQ(committed, BookStore::Committed::ChangedOutside);
      EXPECT_EQ(FileBytes(text), theirs);
      EXPECT_EQ(FileBytes(dat), slots_before);
      EXPECT_TRUE(store.TextChangedOutside());
    } else {
      EXPECT_EQ(committed, BookStore::Committed::Written);
      EXPECT_EQ(Exported(folder), (Entries{{"t1", "b1"}, {"ours", "y"}}));
      EXPECT_FALSE(store.TextChangedOutside());
    }
  }
}

}  // namespace
