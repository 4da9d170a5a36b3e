#include <cerrno>
#include <cstring>

#include "BookFixture.h"
#include "book/BookMessages.h"
#include "platform/IoError.h"
#include "storage/SlotFile.h"
#include "support/FaultyFileSystem.h"
#include "support/IoErrorCode.h"

namespace {
const std::string Header = "-- Project Environment Data --\r\nRevision = 1.2\r\nNumber Phrases = ";
using OpenEntriesTest = BookTest;
}  // namespace

TEST_F(OpenEntriesTest, FirstRunSeedsOneEntryAndLeavesTheClipboardAlone) {
  book_.OpenEntries();
  EXPECT_EQ(view_.title, "a");
  EXPECT_EQ(view_.contents, "b");
  EXPECT_EQ(view_.item_number, "1");
  EXPECT_EQ(view_.list, std::vector<std::string>{"a"});
  EXPECT_EQ(view_.selected, 0);
  EXPECT_EQ(view_.clipboard, "before");
  EXPECT_TRUE(view_.offers.empty());
  EXPECT_EQ(book_.EntryCount(), 1);
  EXPECT_TRUE(book_.Opened());
  EXPECT_EQ(FileBytes(File("scard.txt")),
            Header + "1      \r\ntitle    =a\r\nbody     =b\r\nendbody  =\r\n");
  EXPECT_EQ(FileBytes(File("scards.dat")).size(), 2 * SlotSize);
  EXPECT_EQ(view_.focus, "");  // the window is not shown yet
}

TEST_F(OpenEntriesTest, StoredEntriesAreImportedAndTheFirstShown) {
  OpenBook({{"  first  ", "one"}, {"second", "two"}, {"third", ""}});
  EXPECT_EQ(view_.list, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(view_.title, "first");
  EXPECT_EQ(view_.contents, "one");
  EXPECT_EQ(view_.selected, 0);
  EXPECT_EQ(book_.ReadTitle(1), "  first  ");  // as stored
  EXPECT_EQ(InSlotFile(3), InMemory());
  EXPECT_EQ(view_.clipboard, "before");
}

TEST_F(OpenEntriesTest, ImportWritesTheSlotFileInOneWriteAndOnlyWhenItDiffers) {
  PutFile(File("scard.txt"), TextFileOf(Numbered(40)));
  book_.OpenEntries();
  // The text file is read in one buffer; the slot file is opened once and written once.
  EXPECT_EQ(files_.Count(FaultyFileSystem::Call::Write), 1);
  EXPECT_EQ(InSlotFile(40), Numbered(40));

  // The next start finds the slot file as it would write it, and leaves it alone.
  FakeView view;
  EntryBook again(view, folder_);
  again.OpenEntries();
  EXPECT_EQ(files_.Count(FaultyFileSystem::Call::Write), 1);
  EXPECT_EQ(InSlotFile(40), Numbered(40));
}

TEST_F(OpenEntriesTest, ATextFileWithNoEntryIsKeptAsideAndTheBookSeeded) {
  const std::string unreadable[] = {
      Header + "0      \r\n",
      // Line ends of another convention: the whole file reads as one line.
      "-- Project Environment Data --\nRevision = 1.2\nNumber Phrases = 1      \n"
      "title    =Mine\nbody     =precious\nendbody  =\n",
  };
  PutFile(File("scard.txt.bak"), "an older backup");
  for (int run = 0; run < 2; ++run) {
    PutFile(File("scard.txt"), unreadable[run]);
    FakeView view;
    EntryBook book(view, folder_);
    book.OpenEntries();
    std::string kept = run == 0 ? "scard.txt.bak2" : "scard.txt.bak3";
    EXPECT_EQ(FileBytes(File(kept)), unreadable[run]);
    EXPECT_EQ(view.messages, std::vector<std::string>{NoEntryReadText + kept + "."});
    EXPECT_EQ(book.EntryCount(), 1);
    EXPECT_EQ(view.list, std::vector<std::string>{"a"});
  }
  EXPECT_EQ(FileBytes(File("scard.txt.bak")), "an older backup");
}

TEST_F(OpenEntriesTest, ShowingOffersTheBodyAndFocusesOnceOpen) {
  OpenBook({{"full", "text"}, {"empty", ""}});
  book_.ShowEntry(1);
  EXPECT_EQ(view_.clipboard, "text");
  EXPECT_EQ(view_.focus, "title");
  view_.offers.clear();
  book_.ShowEntry(2);
  EXPECT_EQ(view_.title, "empty");
  EXPECT_EQ(view_.contents, "");
  EXPECT_EQ(view_.clipboard, "text");  // an empty body is not offered
  EXPECT_TRUE(view_.offers.empty());
}

TEST_F(OpenEntriesTest, FailedImportIsRaisedWithTheOpensCodeAndTheBookStaysClosed) {
  PutFile(File("scard.txt"), TextFileOf({{"t", "b"}}));
  files_.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
  EXPECT_EQ(IoErrorCodeOf([&] { book_.OpenEntries(); }), 5);
  EXPECT_FALSE(book_.Opened());
  EXPECT_TRUE(view_.list.empty());
  EXPECT_EQ(IoErrorCodeOf([&] { book_.ReadTitle(1); }), 100);
}

// The error box shows the designed text and, on its second line, which file of which folder
// failed and why: here an entry text file the program may not read.
TEST_F(OpenEntriesTest, AnUnreadableTextFileIsNamedWithItsFolder) {
  PutFile(File("scard.txt"), TextFileOf({{"t", "b"}}));
  files_.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
  try {
    book_.OpenEntries();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(ErrorBoxText(e.what()), "File access denied.");
    EXPECT_EQ(e.Detail(), "scard.txt in " + dir_.Path() + ": " + std::strerror(EACCES));
    EXPECT_EQ(e.Operation(), "open");
    EXPECT_EQ(e.Errno(), EACCES);
  }
}
