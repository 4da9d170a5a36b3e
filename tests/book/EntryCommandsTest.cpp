/*
 * Drives the entry commands of EntryBook (new, save, delete, paste, Enter, pick and undo delete)
 * through the BookTest fixture, whose FakeView records the fields, questions and messages the book
 * sets and whose FaultyFileSystem can make a chosen file call fail. Each test opens a book from
 * given entries, sets what the user typed or answered in the view, and runs a command. It then
 * checks the book in memory, the view, and the bytes of scard.txt and scards.dat. Failure tests
 * capture the view with Look() and both files before the command, require all of them unchanged
 * afterwards, and then require a later save to work.
 */
#include <cerrno>
#include <functional>

#include "BookFixture.h"
#include "book/BookMessages.h"
#include "platform/IoError.h"
#include "platform/TextHelpers.h"
#include "platform/Unicode.h"
#include "support/FaultyFileSystem.h"
#include "support/IoErrorCode.h"

namespace {
using EntryCommandsTest = BookTest;

// A command's first and second opens and writes, its sync and its rename failing, each with
// an error of its own.
const struct {
  // Which file operation is made to fail; the failure labels below print it as its integer value.
  FaultyFileSystem::Call call;
  // nth counts calls of that kind from 1, so 2 fails the second open or write; error is the errno
  // value the failing call reports.
  int nth, error;
} CommandFaults[] = {
    {FaultyFileSystem::Call::Open, 1, ENOSPC}, {FaultyFileSystem::Call::Write, 1, ENOSPC},
    {FaultyFileSystem::Call::Open, 2, EMFILE}, {FaultyFileSystem::Call::Write, 2, EIO},
    {FaultyFileSystem::Call::Sync, 1, EIO},    {FaultyFileSystem::Call::Rename, 1, EACCES},
};
}  // namespace

// Numbered(49) leaves room for exactly one more entry, so the first NewEntry reaches the limit of
// 50 and the second is refused.
TEST_F(EntryCommandsTest, NewAddsAnEmptyEntryUpToFifty) {
  OpenBook(Numbered(49));
  view_.focus = "contents";
  EXPECT_TRUE(book_.NewEntry());
  EXPECT_EQ(book_.EntryCount(), 50);
  // The new entry becomes current and is shown as number 50, at list index 49.
  EXPECT_EQ(book_.CurrentEntry(), 50);
  EXPECT_EQ(view_.item_number, "50");
  EXPECT_EQ(view_.title, "");
  EXPECT_EQ(view_.list.size(), 50u);
  EXPECT_EQ(view_.selected, 49);
  // The new entry is written to the text file at once, with an empty title and body.
  EXPECT_EQ(Exported().back(), (std::pair<std::string, std::string>{"", ""}));
  EXPECT_EQ(view_.focus, "contents");  // the focus is not moved

  // Snapshot taken so the refused command can be shown to leave the text file byte for byte alone.
  std::string before = FileBytes(File("scard.txt"));
  view_.title = "typed";  // a refused command throws nothing away: nothing is asked
  EXPECT_FALSE(book_.NewEntry());
  EXPECT_EQ(view_.messages, std::vector<std::string>{"A Maximum of 5o Entries is Supported."});
  EXPECT_TRUE(view_.questions.empty());
  EXPECT_EQ(book_.EntryCount(), 50);
  EXPECT_EQ(FileBytes(File("scard.txt")), before);
}

// Covers how a plain save stores the title and body and what it leaves in the fields.
TEST_F(EntryCommandsTest, SaveStoresTheTrimmedFieldsAndLeavesThemAsTyped) {
  OpenBook({{"one", "1"}, {"two", "2"}});
  view_.selected = 1;
  book_.SelectEntry();
  view_.offers.clear();
  // Worked example: one blank, 90 T's and one blank are stored as 80 T's, so the title is both
  // trimmed and cut to 80 characters; the body loses its outer blanks but keeps the inner CR LF.
  view_.title = " " + std::string(90, 'T') + " ";
  view_.contents = "  body line\r\nsecond  ";
  EXPECT_TRUE(book_.SaveCurrentEntry());
  Entries expected{{"one", "1"}, {std::string(80, 'T'), "body line\r\nsecond"}};
  EXPECT_EQ(Exported(), expected);
  // The slot file must hold the same two entries as the text file.
  EXPECT_EQ(InSlotFile(2), expected);
  // Unlike a save with unstorable characters in the next test, a plain save leaves both fields
  // exactly as typed; only the list shows the stored title.
  EXPECT_EQ(view_.title, " " + std::string(90, 'T') + " ");
  EXPECT_EQ(view_.contents, "  body line\r\nsecond  ");
  EXPECT_EQ(view_.list, (std::vector<std::string>{"one", std::string(80, 'T')}));
  EXPECT_EQ(view_.selected, 1);
  EXPECT_TRUE(view_.offers.empty());  // the clipboard is not touched

  // 1500 characters exceed the body limit: 1020 are stored and ShortenedText is reported.
  view_.contents = std::string(1500, 'L');
  book_.SaveCurrentEntry();
  EXPECT_EQ(book_.ReadBody(2), std::string(1020, 'L'));
  EXPECT_EQ(view_.messages, std::vector<std::string>{ShortenedText});
  EXPECT_EQ(view_.contents, std::string(1500, 'L'));  // the field keeps what was typed
}

TEST_F(EntryCommandsTest, SaveOfCharactersTheFilesCannotHoldAsksFirstAndShowsWhatWasStored) {
  OpenBook({{"one", "1"}});
  // The view hands over what the files can hold, "?" for each character they cannot.
  view_.title = "  Gr?? ";
  // unstorable tells the book how many characters were replaced; the question below quotes that
  // count.
  view_.contents = "Hello ?? and ?";
  view_.unstorable = 5;
  view_.focus.clear();
  // The save goes on, so the question was answered yes.
  EXPECT_TRUE(book_.SaveCurrentEntry());
  EXPECT_EQ(Exported(), (Entries{{"Gr??", "Hello ?? and ?"}}));
  EXPECT_EQ(view_.questions,
            std::vector<std::string>{"5 characters cannot be stored in Snipcard's files and "
                                     "would be saved as '?'."});
  EXPECT_TRUE(view_.messages.empty());
  // After such a save the fields are replaced by what was stored, here trimmed, so the user sees
  // the '?'s.
  EXPECT_EQ(view_.title, "Gr??");
  EXPECT_EQ(view_.contents, "Hello ?? and ?");
  EXPECT_EQ(view_.list, std::vector<std::string>{"Gr??"});
  // An empty focus stays empty: the save does not move the focus.
  EXPECT_EQ(view_.focus, "");
  EXPECT_TRUE(view_.offers.empty());

  // A body cut as well: the question first, then the notice about the length.
  view_.questions.clear();
  // 1100 '?' are both unstorable and too long, so the field is set to the stored 1020 characters
  // and the shortened notice follows the question.
  view_.contents = std::string(1100, '?');
  view_.unstorable = 1100;
  book_.SaveCurrentEntry();
  EXPECT_EQ(view_.questions, std::vector<std::string>{UnstorableQuestionText(1100)});
  EXPECT_EQ(view_.messages, std::vector<std::string>{ShortenedText});
  EXPECT_EQ(view_.contents, std::string(1020, '?'));

  // A save that fails tells only of the failure.
  view_.messages.clear();
  view_.contents = "?";
  view_.unstorable = 1;
  // The first open fails, so SaveCurrentEntry throws IoError; no notice is added and the field is
  // not rewritten to a stored form.
  files_.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
  EXPECT_THROW(book_.SaveCurrentEntry(), IoError);
  EXPECT_TRUE(view_.messages.empty());
  EXPECT_EQ(view_.contents, "?");
}

TEST_F(EntryCommandsTest, ASaveOfCharactersTheFilesCannotHoldThatIsCancelledStoresNothing) {
  OpenBook({{"one", "1"}});
  std::string text = FileBytes(File("scard.txt")), slots = FileBytes(File("scards.dat"));
  view_.title = "Gr? ";
  // Three '?' in title and body, matching unstorable = 3, plus a body longer than 1020 characters.
  view_.contents = " ?? long " + std::string(1100, 'x');
  view_.unstorable = 3;
  // false cancels the '?' question, so each save attempt asks once and then stops.
  view_.confirm_save = false;
  view_.focus = "title";
  // Look() captures what the window shows, so the check below can prove that nothing in it
  // changed.
  FakeView::Seen seen = view_.Look();
  EXPECT_FALSE(book_.SaveCurrentEntry());
  EXPECT_FALSE(book_.SaveOnEnter('\r'));  // the Enter is swallowed
  // Two questions: one from SaveCurrentEntry and one from the Enter key, each cancelled.
  EXPECT_EQ(view_.questions, std::vector<std::string>(2, UnstorableQuestionText(3)));
  EXPECT_TRUE(view_.messages.empty());  // not even that the body would be cut
  EXPECT_EQ(view_.Look(), seen);
  EXPECT_EQ(view_.focus, "title");
  EXPECT_EQ(InMemory(), (Entries{{"one", "1"}}));
  EXPECT_EQ(FileBytes(File("scard.txt")), text);
  EXPECT_EQ(FileBytes(File("scards.dat")), slots);
}

TEST_F(EntryCommandsTest, DeleteShowsTheEntryThatTakesTheNumber) {
  // Bodies with trailing blanks and a trailing CR LF read back trimmed in Exported, as "2" and
  // "4".
  OpenBook({{"one", "1"}, {"two", "2  "}, {"three", "3"}, {"four", "4\r\n"}});
  view_.selected = 1;
  book_.SelectEntry();
  // Deleting entry 2 of 4: entry three moves up to number 2 and is shown, and its body "3" is
  // placed in the view's clipboard field.
  book_.DeleteCurrentEntry();
  EXPECT_EQ(Exported(), (Entries{{"one", "1"}, {"three", "3"}, {"four", "4"}}));
  // scards.dat is not shortened: its fourth record still holds "four", a copy of what is now entry
  // 3.
  EXPECT_EQ(InSlotFile(4), (Entries{{"one", "1"}, {"three", "3"}, {"four", "4"}, {"four", "4"}}));
  EXPECT_EQ(view_.title, "three");
  EXPECT_EQ(view_.item_number, "2");
  EXPECT_EQ(view_.clipboard, "3");
  EXPECT_EQ(view_.list, (std::vector<std::string>{"one", "three", "four"}));
  EXPECT_EQ(view_.selected, 1);

  // Index 2 picks entry 3, which is now the last.
  view_.selected = 2;
  book_.SelectEntry();
  book_.DeleteCurrentEntry();  // the last one: the new last entry is shown
  EXPECT_EQ(book_.CurrentEntry(), 2);
  EXPECT_EQ(view_.title, "three");
  EXPECT_EQ(view_.selected, 1);
  // This leaves a single entry, which the next delete must refuse.
  book_.DeleteCurrentEntry();

  std::string before = FileBytes(File("scard.txt"));
  view_.title = "typed";
  // The typed title brings no question: the refusal comes first and the text file stays as it was.
  book_.DeleteCurrentEntry();
  EXPECT_EQ(view_.messages, std::vector<std::string>{"Cannot Delete Single Entry"});
  EXPECT_TRUE(view_.questions.empty());
  EXPECT_EQ(book_.EntryCount(), 1);
  EXPECT_EQ(FileBytes(File("scard.txt")), before);
}

TEST_F(EntryCommandsTest, PasteCleansTheClipboardText) {
  const struct {
    const char* name;
    // Each case gives the clipboard text and the title and body the paste must store.
    std::string clipboard, title, body;
  } cases[] = {
      {"tab, break and accent", "Hello\tWorld\r\n\u00c9t\u00e9 second",
       "Hello World \u00c9t\u00e9 second", "Hello\tWorld\r\n\u00c9t\u00e9 second"},
      {"line breaks at the ends", "  first\r\nsecond\r\n\r\n", "first second", "first\r\nsecond"},
      {"a run of breaks", "one\r\n\n\r\ntwo", "one two", "one\r\n\n\r\ntwo"},
      {"only blanks", "  \r\n ", "", ""},
      {"long first line", std::string(100, 'x') + "\r\nrest", std::string(80, 'x'),
       std::string(100, 'x') + "\r\nrest"},
      {"beyond the code page", "\u0142\u0105cz\u0119 \U0001F600\r\n\u65e5\u672c",
       "\u0142\u0105cz\u0119 \U0001F600 \u65e5\u672c",
       "\u0142\u0105cz\u0119 \U0001F600\r\n\u65e5\u672c"},
  };
  OpenBook({{"one", "1"}});
  // Each paste adds one entry at the end, so n tracks both the count and the new entry's number.
  int n = 1;
  // Worked examples: "one\r\n\n\r\ntwo" gets the title "one two", a run of breaks giving one
  // space, and "  first\r\nsecond\r\n\r\n" gets the body "first\r\nsecond" with outer blanks and
  // breaks trimmed; a 100-character first line gives an 80-character title.
  for (const auto& c : cases) {
    view_.clipboard = c.clipboard;
    book_.PasteEntry();
    ++n;
    EXPECT_EQ(book_.EntryCount(), n) << c.name;
    // FreshStart reopens the data folder from disk, so the pasted entry must survive a reload,
    // letters beyond the code page included.
    EXPECT_EQ(FreshStart(DataFolder(dir_.Path())).back(), (std::pair{c.title, c.body})) << c.name;
    EXPECT_EQ(view_.title, c.title) << c.name;
    EXPECT_EQ(view_.contents, c.clipboard) << c.name;  // the field keeps the pasted text
    EXPECT_EQ(view_.item_number, std::to_string(n)) << c.name;
    EXPECT_EQ(view_.list.back(), c.title) << c.name;
    // selected is the 0-based list index, one less than the entry number.
    EXPECT_EQ(view_.selected, n - 1) << c.name;
  }
  EXPECT_TRUE(view_.messages.empty());
  // The raw pasted text in the field is no unsaved edit: the next paste asked nothing.
  EXPECT_TRUE(view_.questions.empty());
}

TEST_F(EntryCommandsTest, PasteWithoutClipboardTextSaysSoAndLeavesEverything) {
  OpenBook({{"one", "1"}});
  std::string before = FileBytes(File("scard.txt"));
  view_.title = "typed";
  view_.clipboard = "";
  // Empty clipboard text: PasteEntry returns false with NoClipboardTextText, and the typed title
  // stays in the field.
  EXPECT_FALSE(book_.PasteEntry());
  EXPECT_EQ(view_.messages, std::vector<std::string>{NoClipboardTextText});
  EXPECT_TRUE(view_.questions.empty());  // nothing to make: no reason to ask about the edit
  EXPECT_EQ(book_.EntryCount(), 1);
  EXPECT_EQ(view_.title, "typed");
  EXPECT_EQ(FileBytes(File("scard.txt")), before);
}

TEST_F(EntryCommandsTest, PasteOfALongTextSaysItIsShortenedAndIgnoresTheLimit) {
  // With fifty entries already open, paste is not bound by the limit NewEntry keeps, and it makes
  // a 51st.
  OpenBook(Numbered(50));
  view_.clipboard = std::string(1500, 'p');
  book_.PasteEntry();
  EXPECT_EQ(book_.EntryCount(), 51);
  EXPECT_EQ(view_.messages,
            std::vector<std::string>{"Entry will be shortened to max. of 1020 Characters."});
  // 1500 p's give a title cut to 80 characters and a body cut to 1020.
  EXPECT_EQ(Exported().back(), (std::pair{std::string(80, 'p'), std::string(1020, 'p')}));
}

TEST_F(EntryCommandsTest, AHugeOneLinePasteIsStoredFromTheTextAndShownInPart) {
  OpenBook({{"one", "1"}});
  // Worked example: the body loses its leading tab to trimming and the \x01 is dropped, leaving
  // 10,000,000 w's and " end", 10,000,004 characters; the title turns the tab into a space, is cut
  // to 80 characters and then trimmed, leaving 79 w's.
  view_.clipboard = "\t" + std::string(10'000'000, 'w') + "\x01 end";
  book_.PasteEntry();
  EXPECT_EQ(book_.ReadTitle(2), std::string(79, 'w'));  // the tab's space trimmed
  EXPECT_EQ(book_.ReadBody(2), std::string(1020, 'w'));
  // The field shows only the first 64 KiB of the pasted text, not all ten million characters.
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
  // SaveOnEnter returns true for keys other than Enter, but it neither saves nor moves the focus.
  EXPECT_TRUE(book_.SaveOnEnter('a'));
  EXPECT_EQ(book_.ReadTitle(1), "one");  // other keys do not save
  EXPECT_EQ(view_.focus, "title");
  // Enter saves the typed title and moves the focus to the contents field.
  EXPECT_TRUE(book_.SaveOnEnter('\r'));
  EXPECT_EQ(book_.ReadTitle(1), "typed title");
  EXPECT_EQ(view_.focus, "contents");
}

TEST_F(EntryCommandsTest, PickingAnEntryShowsItFromMemoryAndDiscardsUnsavedEdits) {
  OpenBook({{"one", "1"}, {"two", "2"}, {"three", "3"}});
  view_.contents = "edited, never saved";
  view_.selected = 1;
  // Reset clears the call counts, so the Open count below covers only the two pick events.
  files_.Reset();
  book_.SelectEntry();
  book_.SelectEntry();  // a pick raises the click and then the change
  // No file is opened: the picked entry comes from memory.
  EXPECT_EQ(files_.Count(FaultyFileSystem::Call::Open), 0);
  EXPECT_EQ(book_.CurrentEntry(), 2);
  EXPECT_EQ(view_.title, "two");
  EXPECT_EQ(view_.clipboard, "2");
  // A pick moves the focus to the title.
  EXPECT_EQ(view_.focus, "title");
  // The edits are thrown away because the user said so.
  EXPECT_EQ(view_.questions, std::vector<std::string>{"Save the changes to entry 1?"});

  view_.selected = -1;  // the user typed into the list's edit field
  book_.SelectEntry();
  // An index of -1 is ignored and entry 2 stays current.
  EXPECT_EQ(book_.CurrentEntry(), 2);
  view_.selected = 0;
  book_.SelectEntry();
  // Entry 1 shows its stored body "1", so the earlier edit was not saved.
  EXPECT_EQ(view_.contents, "1");
}

TEST_F(EntryCommandsTest, ABookNeverOpenedIsNeverWritten) {
  PutFile(File("scard.txt"), "precious\r\n");
  // The first read fails, so OpenEntries throws and the book is never opened.
  files_.Fail(FaultyFileSystem::Call::Read, 1, EIO);
  EXPECT_NE(IoErrorCodeOf([&] { book_.OpenEntries(); }), 0);
  view_.title = "typed";
  // Nothing counts as unsaved while no book is open, so settling succeeds without a question.
  EXPECT_FALSE(book_.HasUnsavedChanges());
  EXPECT_TRUE(book_.SettleUnsavedChanges());
  EXPECT_FALSE(book_.NewEntry());
  EXPECT_FALSE(book_.SaveCurrentEntry());
  book_.DeleteCurrentEntry();
  EXPECT_FALSE(book_.PasteEntry());
  EXPECT_FALSE(book_.SaveOnEnter('\r'));
  EXPECT_FALSE(book_.CanUndoDelete());
  book_.UndoDelete();
  // The refusals add five BookNotOpenText messages in all; none asks a question, and neither file
  // is written or created.
  EXPECT_EQ(view_.messages, std::vector<std::string>(5, BookNotOpenText));
  EXPECT_TRUE(view_.questions.empty());
  EXPECT_EQ(FileBytes(File("scard.txt")), "precious\r\n");
  EXPECT_FALSE(Exists(File("scards.dat")));
}

// Every command whose writing fails, at any of its file operations, leaves the book, the
// window and both entry files byte for byte as they were, and the next command works.
TEST_F(EntryCommandsTest, AFailedWriteLeavesAWorkingBook) {
  // Each case names the command, what the user did before it, and the call that runs it.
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
  // Every command runs once against each fault in CommandFaults, each time with a fresh directory,
  // file system, view and book, so one run's failure cannot affect the next.
  for (const auto& command : commands) {
    for (const auto& fault : CommandFaults) {
      ScratchDirectory dir;
      FaultyFileSystem files;
      FakeView view;
      EntryBook book(view, DataFolder(dir.Path(), files));
      // Three numbered entries, so a later successful save expects t1/b1 and t3/b3 around entry 2.
      PutFile(dir.File("scard.txt"), TextFileOf(Numbered(3)));
      // Slots past the book that an earlier run left behind stay as they are, too.
      PutFile(dir.File("scards.dat"), std::string(6 * 1116, '\x5a'));
      book.OpenEntries();
      // Entry 2 is made current first, so DEL would remove it and SAV would write it.
      view.selected = 1;
      book.SelectEntry();
      command.prepare(view);
      // The window, the text file and the slot file are all captured after the user's action but
      // before the fault is armed.
      FakeView::Seen seen = view.Look();
      std::string text = FileBytes(dir.File("scard.txt"));
      std::string slots = FileBytes(dir.File("scards.dat"));
      files.Fail(fault.call, fault.nth, fault.error);
      // The code reported for the command's failure must be nonzero.
      int code = IoErrorCodeOf([&] { command.command(book); });
      // Reset disarms the fault, so the checks and the save below run on a working file system.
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
      // The book must still save after the failure: entry 2 becomes after/works and its neighbours
      // keep their text.
      EXPECT_TRUE(book.SaveCurrentEntry()) << what;
      DataFolder folder(dir.Path());
      // The free functions ::Exported and ::InSlotFile read this run's own folder, not the
      // fixture's dir_.
      EXPECT_EQ(::Exported(folder), (Entries{{"t1", "b1"}, {"after", "works"}, {"t3", "b3"}}))
          << what;
      EXPECT_EQ(::InSlotFile(folder, 3), ::Exported(folder)) << what;
    }
  }
}

TEST_F(EntryCommandsTest, PasteKeepsEveryLetterExactlyAndTellsOfNone) {
  // Letters of the code page and beyond it: the files hold the first, the sidecar the rest.
  const std::string text =
      "Gr\u00fc\u00dfe aus Z\u00fcrich \u2013 5 \u20ac, \u0142\u0105cz\u0119 \U0001F600";
  OpenBook({{"one", "1"}});
  // Worked example: in the title the CR LF becomes one space and the tab another, giving two
  // spaces between the copies, while the body keeps "\r\n\t".
  view_.clipboard = text + "\r\n\t" + text;
  EXPECT_TRUE(book_.PasteEntry());
  const std::pair<std::string, std::string> pasted{text + "  " + text, text + "\r\n\t" + text};
  EXPECT_EQ(InMemory().back(), pasted);
  // A fresh start from disk must give back every letter, those beyond the code page included.
  EXPECT_EQ(FreshStart(DataFolder(dir_.Path())).back(), pasted);
  EXPECT_EQ(view_.title, pasted.first);
  EXPECT_EQ(view_.list.back(), pasted.first);
  EXPECT_TRUE(view_.messages.empty());

  // A long one is cut between characters and only the cut is told.
  view_.clipboard = text + " " + std::string(1100, 'x');
  // The text plus 1100 x's is too long; the cut to 1020 falls between whole characters, as
  // CutToCodePoints computes.
  EXPECT_TRUE(book_.PasteEntry());
  EXPECT_EQ(book_.ReadBody(3), CutToCodePoints(view_.clipboard, 1020));
  EXPECT_EQ(view_.messages, std::vector<std::string>{ShortenedText});

  // A paste that fails tells only of the failure.
  view_.messages.clear();
  view_.clipboard = text;
  files_.Fail(FaultyFileSystem::Call::Open, 1, ENOSPC);
  // The failed paste throws and adds no entry: the count stays at 3, which is "one" plus the two
  // earlier pastes.
  EXPECT_THROW(book_.PasteEntry(), IoError);
  EXPECT_TRUE(view_.messages.empty());
  EXPECT_EQ(book_.EntryCount(), 3);
}

TEST_F(EntryCommandsTest, PasteDropsTheControlCharactersAndKeepsEveryOther) {
  // Dropped removes the character, Kept leaves it as it is, and OneSpace turns it into one space.
  enum Fate { Dropped, Kept, OneSpace };
  const struct {
    std::string character;  // UTF-8
    Fate in_title, in_body;
  } cases[] = {
      {std::string(1, '\0'), Dropped, Dropped},
      {"\t", OneSpace, Kept},
      {"\n", OneSpace, Kept},
      {"\r", OneSpace, Kept},
      {"\r\n\r\n", OneSpace, Kept},
      {"\x1a", Dropped, Dropped},
      {"\x1f", Dropped, Dropped},
      {" ", Kept, Kept},
      {"~", Kept, Kept},
      {"\x7f", Dropped, Dropped},
      {"\u0080", Dropped, Dropped},  // the C1 controls
      {"\u0081", Dropped, Dropped},
      {"\u009f", Dropped, Dropped},
      {"\u00a0", Kept, Kept},
      {"\u00ad", Kept, Kept},
      {"\u00ff", Kept, Kept},
      {"\u20ac", Kept, Kept},
      {"\u0142", Kept, Kept},
      {"\u2028", Kept, Kept},
      {"\U0001F600", Kept, Kept},
  };
  OpenBook({{"one", "1"}});
  for (const auto& c : cases) {
    // Each character sits between "a" and "b", so trimming cannot hide whether it was dropped,
    // kept or turned into a space.
    const std::string text = "a" + c.character + "b";
    auto expected = [&](Fate fate) -> std::string {
      // For example, a tab gives the title "a b" and the body "a\tb", and a 0x7f gives "ab" in
      // both.
      return fate == Kept ? text : fate == OneSpace ? "a b" : "ab";
    };
    view_.clipboard = text;
    book_.PasteEntry();
    // PrintToString makes the failing character readable in the failure message.
    const std::string seen = ::testing::PrintToString(c.character);
    // The entry just pasted is the last one, numbered EntryCount().
    EXPECT_EQ(book_.ReadTitle(book_.EntryCount()), expected(c.in_title)) << seen;
    EXPECT_EQ(book_.ReadBody(book_.EntryCount()), expected(c.in_body)) << seen;
  }
}

// Every command that would throw away what was typed asks first; without an edit, nothing
// is asked and the command runs as ever.
TEST_F(EntryCommandsTest, UnsavedEditsAreSavedDiscardedOrKeptAsTheUserAnswers) {
  // The three stored entries; entry 2, "two", is the one the edits are typed into.
  const std::pair<std::string, std::string> one{"one", "1"}, two{"two", "2"}, three{"three", "3"};
  // Shows entry 2, the entry that every case except Undo Delete types into.
  auto pick_entry_2 = [](EntryBook& b, FakeView& v) {
    v.selected = 1;
    b.SelectEntry();
  };
  const struct {
    const char* name;
    std::function<void(EntryBook&, FakeView&)> setup;
    // Runs the command; returns whether it went on.
    std::function<bool(EntryBook&, FakeView&)> run;
    // The book after the command, given entry 2 as the answer left it.
    std::function<Entries(const std::pair<std::string, std::string>&)> after;
    const char* shown;  // the title then shown; nullptr: the fields as typed
  } commands[] = {
      {"NEW", pick_entry_2, [](EntryBook& b, FakeView&) { return b.NewEntry(); },
       [&](const auto& e2) {
         return Entries{one, e2, three, {"", ""}};
       },
       ""},
      {"pick", pick_entry_2,
       [](EntryBook& b, FakeView& v) {
         v.selected = 0;
         b.SelectEntry();  // a pick raises the click and then the change
         b.SelectEntry();
         // The pick went on only if entry 1 became current.
         return b.CurrentEntry() == 1;
       },
       [&](const auto& e2) {
         return Entries{one, e2, three};
       },
       "one"},
      {"PASTE", pick_entry_2,
       [](EntryBook& b, FakeView& v) {
         v.clipboard = "pasted";
         return b.PasteEntry();
       },
       [&](const auto& e2) {
         return Entries{one, e2, three, {"pasted", "pasted"}};
       },
       "pasted"},
      {"DEL", pick_entry_2,
       [](EntryBook& b, FakeView&) {
         b.DeleteCurrentEntry();
         // Entry 2 is removed whether or not its edit was saved first, so the result does not
         // depend on the answer.
         return b.EntryCount() == 2;
       },
       [&](const auto&) {
         return Entries{one, three};
       },
       "three"},
      {"Undo Delete",
       [](EntryBook& b, FakeView& v) {
         v.selected = 2;
         b.SelectEntry();
         b.DeleteCurrentEntry();  // entry 2 is shown then
       },
       [](EntryBook& b, FakeView&) {
         // Undo puts entry 3 back in its place, while the edit belongs to entry 2; the restored
         // entry is then shown.
         b.UndoDelete();
         return b.EntryCount() == 3;
       },
       [&](const auto& e2) {
         return Entries{one, e2, three};
       },
       "three"},
      {"closing", pick_entry_2, [](EntryBook& b, FakeView&) { return b.SettleUnsavedChanges(); },
       [&](const auto& e2) {
         return Entries{one, e2, three};
       },
       nullptr},
  };
  const struct {
    const char* name;
    // typed false puts in text equal to entry 2 after trimming, so nothing counts as changed.
    bool typed;
    SaveAnswer answer;
    // How many characters the view replaced with '?', and whether that question is confirmed.
    int unstorable;
    bool confirm;
    // Whether the command goes on, and whether entry 2 ends up stored as typed/edited ?.
    bool goes_on, saves;
    std::vector<std::string> questions;
  } answers[] = {
      {"Save", true, SaveAnswer::Save, 0, true, true, true, {SaveChangesText(2)}},
      {"Save, '?' confirmed",
       true,
       SaveAnswer::Save,
       1,
       true,
       true,
       true,
       {"Save the changes to entry 2?", UnstorableQuestionText(1)}},
      {"Save, '?' cancelled",
       true,
       SaveAnswer::Save,
       1,
       false,
       false,
       false,
       {SaveChangesText(2), UnstorableQuestionText(1)}},
      {"Discard", true, SaveAnswer::Discard, 0, true, true, false, {SaveChangesText(2)}},
      {"Cancel", true, SaveAnswer::Cancel, 0, true, false, false, {SaveChangesText(2)}},
      // Blanks around the text and line breaks at its ends are not stored: no change.
      {"no change", false, SaveAnswer::Cancel, 0, true, true, false, {}},
  };
  for (const auto& command : commands) {
    for (const auto& answer : answers) {
      const std::string what = std::string(command.name) + ", " + answer.name;
      ScratchDirectory dir;
      FakeView view;
      EntryBook book(view, DataFolder(dir.Path()));
      PutFile(dir.File("scard.txt"), TextFileOf({one, two, three}));
      book.OpenEntries();
      command.setup(book, view);
      Entries before = EntriesOf(book);
      view.offers.clear();
      // Worked example: " two " and "\r\n2\r\n" trim to "two" and "2", leaving entry 2 unchanged,
      // while " typed" and "edited ?\r\n" are stored as "typed" and "edited ?".
      view.title = answer.typed ? " typed" : " two ";
      view.contents = answer.typed ? "edited ?\r\n" : "\r\n2\r\n";
      view.unstorable = answer.unstorable;
      view.confirm_save = answer.confirm;
      view.save_answer = answer.answer;
      // Only the typed text differs from entry 2 once trimmed, so only it counts as unsaved.
      EXPECT_EQ(book.HasUnsavedChanges(), answer.typed) << what;
      FakeView::Seen seen = view.Look();
      std::string text = FileBytes(dir.File("scard.txt"));
      std::string slots = FileBytes(dir.File("scards.dat"));

      EXPECT_EQ(command.run(book, view), answer.goes_on) << what;
      EXPECT_EQ(view.questions, answer.questions) << what;
      EXPECT_TRUE(view.messages.empty()) << what;
      DataFolder folder(dir.Path());
      // A cancel, whether by the Cancel answer or by refusing the '?' question, must leave the
      // window, the book and both files exactly as they were.
      if (!answer.goes_on) {
        EXPECT_EQ(view.Look(), seen) << what;
        EXPECT_EQ(EntriesOf(book), before) << what;
        EXPECT_EQ(FileBytes(dir.File("scard.txt")), text) << what;
        EXPECT_EQ(FileBytes(dir.File("scards.dat")), slots) << what;
        continue;
      }
      // Entry 2 as the command leaves it: the saved text, or the stored two/2 when discarded or
      // unchanged.
      Entries after = command.after(
          answer.saves ? std::pair<std::string, std::string>{"typed", "edited ?"} : two);
      EXPECT_EQ(EntriesOf(book), after) << what;
      EXPECT_EQ(::Exported(folder), after) << what;
      EXPECT_EQ(::InSlotFile(folder, book.EntryCount()), after) << what;
      // Closing shows nothing, but a save of "?" shows the entry as stored.
      std::string shown = command.shown       ? command.shown
                          : answer.unstorable ? Trim(seen.title)
                                              : seen.title;
      EXPECT_EQ(view.title, shown) << what;
      // The list selection is the 0-based index of the current entry.
      EXPECT_EQ(view.selected, book.CurrentEntry() - 1) << what;
      EXPECT_EQ(view.item_number, std::to_string(book.CurrentEntry())) << what;
    }
  }
}

// A save asked for before a pick that fails keeps the typed text and the current entry, and
// the second event of the pick asks no more.
TEST_F(EntryCommandsTest, AFailedSaveBeforeAPickKeepsTheEditsAndTheEntry) {
  OpenBook({{"one", "1"}, {"two", "2"}});
  view_.title = "typed";
  // The answer to the save question is Save, so the pick tries to write before it moves.
  view_.save_answer = SaveAnswer::Save;
  FakeView::Seen seen = view_.Look();
  view_.selected = 1;
  // The first open fails, so the save throws from within the pick's first event.
  files_.Fail(FaultyFileSystem::Call::Open, 1, ENOSPC);
  EXPECT_THROW(book_.SelectEntry(), IoError);
  // The pick's second event must neither ask again nor move to entry 2.
  book_.SelectEntry();
  EXPECT_EQ(view_.questions, std::vector<std::string>{SaveChangesText(1)});
  EXPECT_EQ(view_.Look(), seen);
  // Entry 1 stays current and the files keep the old text, while Look() still shows the typed
  // title.
  EXPECT_EQ(book_.CurrentEntry(), 1);
  EXPECT_EQ(Exported(), (Entries{{"one", "1"}, {"two", "2"}}));
}

// Undo Delete gives back both files byte for byte, with the entries after the deleted one
// as they were, even those that read back otherwise than stored.
TEST_F(EntryCommandsTest, UndoDeleteGivesBackBothFilesAsTheyWere) {
  // Entry two's trailing blanks and entry three's 1100-character body make them read back
  // differently from how they were stored.
  const Entries stored = {
      {"one", "1"}, {"two", "2  "}, {"three", std::string(1100, 'x')}, {"four", "4"}};
  // Deletes the first, a middle and the last entry in turn.
  for (int at : {1, 2, 4}) {
    const std::string what = "entry " + std::to_string(at);
    ScratchDirectory dir;
    FakeView view;
    EntryBook book(view, DataFolder(dir.Path()));
    PutFile(dir.File("scard.txt"), TextFileOf(stored));
    // The slot file starts filled with bytes that must also come back unchanged after the undo.
    PutFile(dir.File("scards.dat"), std::string(7 * 1116, '\x5a'));
    book.OpenEntries();
    book.SaveCurrentEntry();  // the text file as the book writes it
    view.selected = at - 1;
    book.SelectEntry();
    std::string text = FileBytes(dir.File("scard.txt"));
    std::string slots = FileBytes(dir.File("scards.dat"));
    Entries entries = EntriesOf(book);
    // Nothing has been deleted yet, so there is nothing to undo.
    EXPECT_FALSE(book.CanUndoDelete()) << what;

    book.DeleteCurrentEntry();
    EXPECT_TRUE(book.CanUndoDelete()) << what;
    // Offers and clipboard are set so that undo can be seen not to touch them.
    view.offers.clear();
    view.clipboard = "kept";
    book.UndoDelete();
    EXPECT_EQ(FileBytes(dir.File("scard.txt")), text) << what;
    EXPECT_EQ(FileBytes(dir.File("scards.dat")), slots) << what;
    EXPECT_EQ(EntriesOf(book), entries) << what;
    EXPECT_EQ(book.CurrentEntry(), at) << what;
    // The restored entry is shown with its fields trimmed.
    EXPECT_EQ(view.title, Trim(entries[static_cast<std::size_t>(at - 1)].first)) << what;
    EXPECT_EQ(view.contents, Trim(entries[static_cast<std::size_t>(at - 1)].second)) << what;
    EXPECT_EQ(view.item_number, std::to_string(at)) << what;
    EXPECT_EQ(view.list, (std::vector<std::string>{"one", "two", "three", "four"})) << what;
    EXPECT_EQ(view.selected, at - 1) << what;
    EXPECT_EQ(view.clipboard, "kept") << what;
    EXPECT_TRUE(view.offers.empty()) << what;
    EXPECT_EQ(view.focus, "title") << what;

    // Once undone, there is nothing to undo.
    EXPECT_FALSE(book.CanUndoDelete()) << what;
    // A second undo does nothing: the files and the count of four stay as they are.
    book.UndoDelete();
    EXPECT_EQ(FileBytes(dir.File("scard.txt")), text) << what;
    EXPECT_EQ(book.EntryCount(), 4) << what;
  }
}

TEST_F(EntryCommandsTest, UndoDeletePutsBackTheLastDeletedEntryAmongTheEntriesOfNow) {
  OpenBook(Numbered(4));
  view_.selected = 1;
  book_.SelectEntry();
  book_.DeleteCurrentEntry();  // t2
  book_.DeleteCurrentEntry();  // t3: only this one is remembered
  view_.title = "t4 edited";
  book_.SaveCurrentEntry();
  // A new, empty entry brings the count back to four before the undo.
  book_.NewEntry();
  // Worked example: t3 goes back to its old number, 2, among the entries of now, and t4 edited and
  // the empty entry move down by one.
  book_.UndoDelete();
  Entries expected{{"t1", "b1"}, {"t3", "b3"}, {"t4 edited", "b4"}, {"", ""}};
  EXPECT_EQ(InMemory(), expected);
  EXPECT_EQ(Exported(), expected);
  EXPECT_EQ(InSlotFile(4), expected);
  EXPECT_EQ(book_.CurrentEntry(), 2);
  EXPECT_EQ(view_.title, "t3");
  EXPECT_EQ(view_.list, (std::vector<std::string>{"t1", "t3", "t4 edited", ""}));
  // The undo is used up.
  EXPECT_FALSE(book_.CanUndoDelete());

  // Deleting the last entry and undoing puts it back at the end.
  view_.selected = 3;
  // Index 3 is the empty last entry; undoing its delete puts it back at number 4.
  book_.SelectEntry();
  book_.DeleteCurrentEntry();
  book_.UndoDelete();
  EXPECT_EQ(InMemory(), expected);
  EXPECT_EQ(book_.CurrentEntry(), 4);
}

TEST_F(EntryCommandsTest, AFailedUndoDeleteLeavesTheBookAndTheEntryToUndo) {
  // After a save gives the book's own file format, entry 1, t1, is deleted, and its undo is then
  // tried under each fault.
  OpenBook(Numbered(3));
  book_.SaveCurrentEntry();
  std::string text_before = FileBytes(File("scard.txt"));
  std::string slots_before = FileBytes(File("scards.dat"));
  book_.DeleteCurrentEntry();
  // The loop reuses the fixture's book, so each failed undo must leave it ready for the next
  // fault.
  for (const auto& fault : CommandFaults) {
    const std::string what =
        std::to_string(static_cast<int>(fault.call)) + "#" + std::to_string(fault.nth);
    FakeView::Seen seen = view_.Look();
    std::string text = FileBytes(File("scard.txt"));
    std::string slots = FileBytes(File("scards.dat"));
    files_.Fail(fault.call, fault.nth, fault.error);
    EXPECT_NE(IoErrorCodeOf([&] { book_.UndoDelete(); }), 0) << what;
    files_.Reset();
    EXPECT_EQ(view_.Look(), seen) << what;
    EXPECT_EQ(InMemory(), (Entries{{"t2", "b2"}, {"t3", "b3"}})) << what;
    EXPECT_EQ(FileBytes(File("scard.txt")), text) << what;
    EXPECT_EQ(FileBytes(File("scards.dat")), slots) << what;
    // The entry to undo is still remembered after the failure.
    EXPECT_TRUE(book_.CanUndoDelete()) << what;
  }
  // With no fault armed the undo succeeds, and both files return to their bytes from before the
  // delete.
  book_.UndoDelete();
  EXPECT_EQ(FileBytes(File("scard.txt")), text_before);
  EXPECT_EQ(FileBytes(File("scards.dat")), slots_before);
}
