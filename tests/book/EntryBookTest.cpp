#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "BookFixture.h"
#include "book/EntryBook.h"
#include "book/EntryCommands.h"
#include "platform/qt/Windows1252.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"
#include "support/FaultyFileSystem.h"
#include "support/IoErrorCode.h"

bool BookTest::EnterKeyPressForTest(char key) {
  return EnterKeyPress(key);
}
void BookTest::SelectEntryForTest() {
  SelectEntry();
}

void BookTest::Open() {
  OpenEntries();
  StartupPending = false;
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
}

std::vector<std::string> BookTest::ListedTitles() const {
  std::vector<std::string> titles;
  for (int i = 0; i < f.ComboBox1->ItemCount(); ++i) titles.push_back(f.ComboBox1->Item(i));
  return titles;
}

namespace {

const std::string Header = "-- Project Environment Data --\r\nRevision = 1.2\r\nNumber Phrases = ";

std::string TextFileOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text = Header + std::to_string(entries.size()) + "      \r\n";
  for (const auto& [title, body] : entries)
    text += "title    =" + title + "\r\nbody     =" + body + "\r\nendbody  =\r\n";
  return text;
}

using OpenEntriesTest = BookTest;

}  // namespace

TEST_F(OpenEntriesTest, FirstRunSeedsOneEntryAndLeavesTheClipboard) {
  OpenEntries();
  EXPECT_EQ(f.Edit1->Text(), "a");
  EXPECT_EQ(f.Memo1->Text(), "b");
  EXPECT_EQ(f.Panel2->Caption(), "1");
  EXPECT_EQ(ListedTitles(), std::vector<std::string>{"a"});
  EXPECT_EQ(f.ComboBox1->ItemIndex(), 0);
  EXPECT_EQ(ClipboardText(), "before");
  EXPECT_EQ(EntryCount, 1);
  EXPECT_EQ(FileBytes("scard.txt"),
            Header + "1      \r\ntitle    =a\r\nbody     =b\r\nendbody  =\r\n");
  EXPECT_EQ(FileBytes("scards.dat").size(), 2 * SlotSize);
  EXPECT_FALSE(f.Edit1->hasFocus());
}

TEST_F(OpenEntriesTest, StoredEntriesAreImportedAndTheFirstShown) {
  PutFile("scard.txt",
          TextFileOf({{"  first  ", "one\r\n\r\nline"}, {"second", "two"}, {"third", ""}}));
  OpenEntries();
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(f.Edit1->Text(), "first");
  EXPECT_EQ(f.Memo1->Text(), "one\r\n\r\nline");
  EXPECT_EQ(ClipboardText(), "before");
  EXPECT_EQ(f.ComboBox1->Text(), "first");
}

TEST_F(OpenEntriesTest, ATextFileWithNoEntryIsKeptAsideAndTheBookSeeded) {
  const std::string unreadable[] = {
      Header + "0      \r\n",
      // Line ends of another convention: the whole file reads as one line.
      "-- Project Environment Data --\nRevision = 1.2\nNumber Phrases = 1      \n"
      "title    =Mine\nbody     =precious\nendbody  =\n",
  };
  PutFile("scard.txt.bak", "an older backup");
  for (int run = 0; run < 2; ++run) {
    PutFile("scard.txt", unreadable[run]);
    SetDefaults();
    OpenEntries();
    std::string kept = run == 0 ? "scard.txt.bak2" : "scard.txt.bak3";
    EXPECT_EQ(FileBytes(kept), unreadable[run]);
    EXPECT_EQ(dialogs_.Messages().back(), NoEntryReadText + kept + ".");
    EXPECT_EQ(EntryCount, 1);
    EXPECT_EQ(ListedTitles(), std::vector<std::string>{"a"});
    EXPECT_EQ(ClipboardText(), "before");
  }
  EXPECT_EQ(FileBytes("scard.txt.bak"), "an older backup");
  EXPECT_EQ(dialogs_.Messages().size(), 2u);
}

TEST_F(OpenEntriesTest, ShowingAnEmptyBodyLeavesTheClipboardAndFocusesOnlyAfterStartUp) {
  PutFile("scard.txt", TextFileOf({{"full", "text"}, {"empty", ""}}));
  Open();
  f.Memo1->SetFocus();
  CurrentEntry = 2;
  ShowEntry(2);
  EXPECT_EQ(f.Edit1->Text(), "empty");
  EXPECT_EQ(f.Memo1->Text(), "");
  EXPECT_EQ(f.Panel2->Caption(), "2");
  EXPECT_EQ(ClipboardText(), "before");
  EXPECT_TRUE(f.Edit1->hasFocus());

  StartupPending = true;
  f.Memo1->SetFocus();
  ShowEntry(1);
  EXPECT_TRUE(f.Memo1->hasFocus());
}

TEST_F(OpenEntriesTest, FailedImportIsRaisedWithTheOpensCode) {
  PutFile("scard.txt", TextFileOf({{"t", "b"}}));
  FaultyFileSystem faults;
  faults.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
  EXPECT_EQ(IoErrorCodeOf(OpenEntries), 5);
  EXPECT_EQ(f.ComboBox1->ItemCount(), 0);
}

TEST(Windows1252, MapsTheCodePageBothWays) {
  EXPECT_EQ(FromWindows1252("caf\xe9 \x80 \x93q\x94 \x81"), QString::fromUtf8("café € “q” \u0081"));
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("café € “q” \u0081")), "caf\xe9 \x80 \x93q\x94 \x81");
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("日本 \U0001F600 ok")), "?? ? ok");
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("a\x1a"
                                            "b")),
            "ab");
  EXPECT_EQ(FromWindows1252("a\x1a"
                            "b\t"),
            QStringLiteral("ab\t"));
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != 26) all += static_cast<char>(b);
  EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all);
}

TEST(Controls, ContentsFieldReadsCrLfWhateverLineEndsWentIn) {
  MemoField memo;
  memo.SetText("a\nb\rc\r\nd");
  EXPECT_EQ(memo.Text(), "a\r\nb\r\nc\r\nd");
  memo.setPlainText(QString::fromUtf8("x\u2028y\u00a0z"));
  EXPECT_EQ(memo.Text(), "x\r\ny\xa0z");
}

TEST(Controls, TitleFieldTakesNoLineBreakFromThePaste) {
  EditField edit;
  edit.SetText("set\r\nby the program");
  EXPECT_EQ(edit.Text(), "set\r\nby the program");
  edit.setText(QStringLiteral("XY"));
  edit.setCursorPosition(1);
  QGuiApplication::clipboard()->setText(QStringLiteral("first\r\nsecond\nthird"));
  edit.paste();
  EXPECT_EQ(edit.Text(), "XfirstY");
  EXPECT_EQ(edit.cursorPosition(), 6);
}

TEST(Controls, EntryListChangesByTheProgramRaiseNoEvent) {
  DropDownList list;
  int clicks = 0, changes = 0;
  list.OnClick = [&] { return ++clicks > 0; };
  list.OnChange = [&] { return ++changes > 0; };
  list.AddItem("one");
  list.AddItem("two");
  list.SetItemIndex(1);
  EXPECT_EQ(list.Text(), "two");
  list.SetItemIndex(5);
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.Text(), "");
  list.SetItemIndex(0);
  list.Clear();
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_EQ(list.Text(), "");
  EXPECT_EQ(clicks + changes, 0);
}
