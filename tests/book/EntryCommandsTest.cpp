#include <cerrno>
#include <functional>

#include "BookFixture.h"
#include "book/BookMessages.h"
#include "support/FaultyFileSystem.h"
#include "support/IoErrorCode.h"

namespace {
using EntryCommandsTest = BookTest;
}  // namespace

TEST_F(EntryCommandsTest, NewAddsAnEmptyEntryUpToFifty) {
  OpenBook(Numbered(49));
  view_.focus = "contents";
  EXPECT_TRUE(book_.NewEntry());
  EXPECT_EQ(book_.EntryCount(), 50);
  EXPECT_EQ(book_.CurrentEntry(), 50);
  EXPECT_EQ(view_.item_number, "50");
  EXPECT_EQ(view_.title, "");
  EXPECT_EQ(view_.list.size(), 50u);
  EXPECT_EQ(view_.selected, 49);
  EXPECT_EQ(Exported().back(), (std::pair<std::string, std::string>{"", ""}));
  EXPECT_EQ(view_.focus, "contents");  // the focus is not moved

  std::string before = FileBytes(File("scard.txt"));
  EXPECT_FALSE(book_.NewEntry());
  EXPECT_EQ(view_.messages, std::vector<std::string>{"A Maximum of 5o Entries is Supported."});
  EXPECT_EQ(book_.EntryCount(), 50);
  EXPECT_EQ(FileBytes(File("scard.txt")), before);
}

TEST_F(EntryCommandsTest, SaveStoresTheTrimmedFieldsAndLeavesThemAsTyped) {
  OpenBook({{"one", "1"}, {"two", "2"}});
  view_.selected = 1;
  book_.SelectEntry();
  view_.offers.clear();
  view_.title = " " + std::string(90, 'T') + " ";
  view_.contents = "  body line\r\nsecond  ";
  EXPECT_TRUE(book_.SaveCurrentEntry());
  Entries expected{{"one", "1"}, {std::string(80, 'T'), "body line\r\nsecond"}};
  EXPECT_EQ(Exported(), expected);
  EXPECT_EQ(InSlotFile(2), expected);
  EXPECT_EQ(view_.title, " " + std::string(90, 'T') + " ");
  EXPECT_EQ(view_.contents, "  body line\r\nsecond  ");
  EXPECT_EQ(view_.list, (std::vector<std::string>{"one", std::string(80, 'T')}));
  EXPECT_EQ(view_.selected, 1);
  EXPECT_TRUE(view_.offers.empty());  // the clipboard is not touched

  view_.contents = std::string(1500, 'L');
  book_.SaveCurrentEntry();
  EXPECT_EQ(book_.ReadBody(2), std::string(1020, 'L'));
  EXPECT_EQ(view_.messages, std::vector<std::string>{ShortenedText});
  EXPECT_EQ(view_.contents, std::string(1500, 'L'));  // the field keeps what was typed
}

TEST_F(EntryCommandsTest, SaveOfCharactersTheFilesCannotHoldSaysSoAndShowsWhatWasStored) {
  OpenBook({{"one", "1"}});
  // The view hands over what the files can hold, "?" for each character they cannot.
  view_.title = "  Gr?? ";
  view_.contents = "Hello ?? and ?";
  view_.unstorable = 5;
  view_.focus.clear();
  EXPECT_TRUE(book_.SaveCurrentEntry());
  EXPECT_EQ(Exported(), (Entries{{"Gr??", "Hello ?? and ?"}}));
  EXPECT_EQ(view_.messages,
            std::vector<std::string>{"5 characters cannot be stored in Snipcard's files and were "
                                     "saved as '?'."});
  EXPECT_EQ(view_.title, "Gr??");
  EXPECT_EQ(view_.contents, "Hello ?? and ?");
  EXPECT_EQ(view_.list, std::vector<std::string>{"Gr??"});
  EXPECT_EQ(view_.focus, "");
  EXPECT_TRUE(view_.offers.empty());

  // A body cut as well: both notices, the one about the length first.
  view_.messages.clear();
  view_.contents = std::string(1100, '?');
  view_.unstorable = 1100;
  book_.SaveCurrentEntry();
  EXPECT_EQ(view_.messages, (std::vector<std::string>{ShortenedText, UnstorableText(1100)}));
  EXPECT_EQ(view_.contents, std::string(1020, '?'));

  // A save that fails tells only of the failure.
  view_.messages.clear();
  view_.contents = "?";
  view_.unstorable = 1;
  files_.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
  EXPECT_THROW(book_.SaveCurrentEntry(), IoError);
  EXPECT_TRUE(view_.messages.empty());
  EXPECT_EQ(view_.contents, "?");
}

TEST_F(EntryCommandsTest, DeleteShowsTheEntryThatTakesTheNumber) {
  OpenBook({{"one", "1"}, {"two", "2  "}, {"three", "3"}, {"four", "4\r\n"}});
  view_.selected = 1;
  book_.SelectEntry();
  book_.DeleteCurrentEntry();
  EXPECT_EQ(Exported(), (Entries{{"one", "1"}, {"three", "3"}, {"four", "4"}}));
  EXPECT_EQ(InSlotFile(4), (Entries{{"one", "1"}, {"three", "3"}, {"four", "4"}, {"four", "4"}}));
  EXPECT_EQ(view_.title, "three");
  EXPECT_EQ(view_.item_number, "2");
  EXPECT_EQ(view_.clipboard, "3");
  EXPECT_EQ(view_.list, (std::vector<std::string>{"one", "three", "four"}));
  EXPECT_EQ(view_.selected, 1);

  view_.selected = 2;
  book_.SelectEntry();
  book_.DeleteCurrentEntry();  // the last one: the new last entry is shown
  EXPECT_EQ(book_.CurrentEntry(), 2);
  EXPECT_EQ(view_.title, "three");
  EXPECT_EQ(view_.selected, 1);
  book_.DeleteCurrentEntry();

  std::string before = FileBytes(File("scard.txt"));
  book_.DeleteCurrentEntry();
  EXPECT_EQ(view_.messages, std::vector<std::string>{"Cannot Delete Single Entry"});
  EXPECT_EQ(book_.EntryCount(), 1);
  EXPECT_EQ(FileBytes(File("scard.txt")), before);
}

TEST_F(EntryCommandsTest, PasteCleansTheClipboardText) {
  const struct {
    const char* name;
    std::string clipboard, title, body;
  } cases[] = {
      {"tab, break and accent", "Hello\tWorld\r\n\xc9t\xe9 second", "HelloWorldt second",
       "HelloWorld\r\nt second"},
      {"line breaks at the ends", "  first\r\nsecond\r\n\r\n", "firstsecond", "first\r\nsecond"},
      {"empty clipboard", "", "", ""},
      {"long first line", std::string(100, 'x') + "\r\nrest", std::string(80, 'x'),
       std::string(100, 'x') + "\r\nrest"},
  };
  OpenBook({{"one", "1"}});
  int n = 1;
  for (const auto& c : cases) {
    view_.clipboard = c.clipboard;
    book_.PasteEntry();
    ++n;
    EXPECT_EQ(book_.EntryCount(), n) << c.name;
    EXPECT_EQ(Exported().back(), (std::pair{c.title, c.body})) << c.name;
    EXPECT_EQ(view_.title, c.title) << c.name;
    EXPECT_EQ(view_.contents, c.clipboard) << c.name;  // the field keeps the pasted text
    EXPECT_EQ(view_.item_number, std::to_string(n)) << c.name;
    EXPECT_EQ(view_.list.back(), c.title) << c.name;
    EXPECT_EQ(view_.selected, n - 1) << c.name;
  }
  EXPECT_TRUE(view_.messages.empty());
}

TEST_F(EntryCommandsTest, PasteOfALongTextSaysItIsShortenedAndIgnoresTheLimit) {
  OpenBook(Numbered(50));
  view_.clipboard = std::string(1500, 'p');
  book_.PasteEntry();
  EXPECT_EQ(book_.EntryCount(), 51);
  EXPECT_EQ(view_.messages,
            std::vector<std::string>{"Entry will be shortened to max. of 1020 Characters."});
  EXPECT_EQ(Exported().back(), (std::pair{std::string(80, 'p'), std::string(1020, 'p')}));
}

TEST_F(EntryCommandsTest, AHugeOneLinePasteIsStoredFromTheTextAndShownInPart) {
  OpenBook({{"one", "1"}});
  view_.clipboard = "\t" + std::string(10'000'000, 'w') + "\x01 end";
  book_.PasteEntry();
  EXPECT_EQ(book_.ReadTitle(2), std::string(79, 'w'));
  EXPECT_EQ(book_.ReadBody(2), std::string(1020, 'w'));
  EXPECT_EQ(view_.contents.size(), 64u * 1024);
  EXPECT_EQ(view_.messages, std::vector<std::string>{ShortenedText});
  // The length text is that of the whole cleaned body.
  EXPECT_NE(FileBytes(File("scards.dat"))
                .find("\x08"
                      "10000004"),
            std::string::npos);
}

TEST_F(EntryCommandsTest, EnterSavesAndMovesTheFocusToTheContents) {
  OpenBook({{"one", "1"}});
  view_.title = "typed title";
  view_.focus = "title";
  EXPECT_TRUE(book_.SaveOnEnter('a'));
  EXPECT_EQ(book_.ReadTitle(1), "one");  // other keys do not save
  EXPECT_EQ(view_.focus, "title");
  EXPECT_TRUE(book_.SaveOnEnter('\r'));
  EXPECT_EQ(book_.ReadTitle(1), "typed title");
  EXPECT_EQ(view_.focus, "contents");
}

TEST_F(EntryCommandsTest, PickingAnEntryShowsItFromMemoryAndDiscardsUnsavedEdits) {
  OpenBook({{"one", "1"}, {"two", "2"}, {"three", "3"}});
  view_.contents = "edited, never saved";
  view_.selected = 1;
  files_.Reset();
  book_.SelectEntry();
  book_.SelectEntry();  // a pick raises the click and then the change
  EXPECT_EQ(files_.Count(FaultyFileSystem::Call::Open), 0);
  EXPECT_EQ(book_.CurrentEntry(), 2);
  EXPECT_EQ(view_.title, "two");
  EXPECT_EQ(view_.clipboard, "2");
  EXPECT_EQ(view_.focus, "title");

  view_.selected = -1;  // the user typed into the list's edit field
  book_.SelectEntry();
  EXPECT_EQ(book_.CurrentEntry(), 2);
  view_.selected = 0;
  book_.SelectEntry();
  EXPECT_EQ(view_.contents, "1");
}

TEST_F(EntryCommandsTest, ABookNeverOpenedIsNeverWritten) {
  PutFile(File("scard.txt"), "precious\r\n");
  files_.Fail(FaultyFileSystem::Call::Read, 1, EIO);
  EXPECT_NE(IoErrorCodeOf([&] { book_.OpenEntries(); }), 0);
  EXPECT_FALSE(book_.NewEntry());
  EXPECT_FALSE(book_.SaveCurrentEntry());
  book_.DeleteCurrentEntry();
  book_.PasteEntry();
  EXPECT_FALSE(book_.SaveOnEnter('\r'));
  EXPECT_EQ(view_.messages, std::vector<std::string>(5, BookNotOpenText));
  EXPECT_EQ(FileBytes(File("scard.txt")), "precious\r\n");
  EXPECT_FALSE(Exists(File("scards.dat")));
}

// Every command whose writing fails, at any of its file operations, leaves the book, the
// window and both entry files byte for byte as they were, and the next command works.
TEST_F(EntryCommandsTest, AFailedWriteLeavesAWorkingBook) {
  using Call = FaultyFileSystem::Call;
  const struct {
    const char* name;
    std::function<void(FakeView&)> prepare;  // what the user did before the command
    std::function<void(EntryBook&)> command;
  } commands[] = {
      {"NEW", [](FakeView&) {}, [](EntryBook& b) { b.NewEntry(); }},
      {"SAV",
       [](FakeView& v) {
         v.title = "changed";
         v.contents = "new body";
       },
       [](EntryBook& b) { b.SaveCurrentEntry(); }},
      {"DEL", [](FakeView&) {}, [](EntryBook& b) { b.DeleteCurrentEntry(); }},
      {"PASTE", [](FakeView& v) { v.clipboard = "pasted\r\ntext"; },
       [](EntryBook& b) { b.PasteEntry(); }},
  };
  const struct {
    Call call;
    int nth, error;
  } faults[] = {
      {Call::Open, 1, ENOSPC}, {Call::Write, 1, ENOSPC}, {Call::Open, 2, EMFILE},
      {Call::Write, 2, EIO},   {Call::Sync, 1, EIO},     {Call::Rename, 1, EACCES},
  };
  for (const auto& command : commands) {
    for (const auto& fault : faults) {
      ScratchDirectory dir;
      FaultyFileSystem files;
      FakeView view;
      EntryBook book(view, DataFolder(dir.Path(), files));
      PutFile(dir.File("scard.txt"), TextFileOf(Numbered(3)));
      // Slots past the book that an earlier run left behind stay as they are, too.
      PutFile(dir.File("scards.dat"), std::string(6 * 1116, '\x5a'));
      book.OpenEntries();
      view.selected = 1;
      book.SelectEntry();
      command.prepare(view);
      FakeView::Seen seen = view.Look();
      std::string text = FileBytes(dir.File("scard.txt"));
      std::string slots = FileBytes(dir.File("scards.dat"));
      files.Fail(fault.call, fault.nth, fault.error);
      int code = IoErrorCodeOf([&] { command.command(book); });
      files.Reset();
      std::string what = std::string(command.name) + " with fault " +
                         std::to_string(static_cast<int>(fault.call)) + "#" +
                         std::to_string(fault.nth);
      EXPECT_NE(code, 0) << what;
      EXPECT_EQ(view.Look(), seen) << what;
      EXPECT_EQ(book.EntryCount(), 3) << what;
      EXPECT_EQ(book.CurrentEntry(), 2) << what;
      EXPECT_EQ(FileBytes(dir.File("scard.txt")), text) << what;
      EXPECT_EQ(FileBytes(dir.File("scards.dat")), slots) << what;

      view.title = "after";
      view.contents = "works";
      EXPECT_TRUE(book.SaveCurrentEntry()) << what;
      DataFolder folder(dir.Path());
      EXPECT_EQ(::Exported(folder), (Entries{{"t1", "b1"}, {"after", "works"}, {"t3", "b3"}}))
          << what;
      EXPECT_EQ(::InSlotFile(folder, 3), ::Exported(folder)) << what;
    }
  }
}
