#include <QTest>

#include "BookFixture.h"
#include "book/EntryBook.h"
#include "book/EntryCommands.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"
#include "support/FaultyFileSystem.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

class EntryCommandsTest : public BookTest {
 protected:
  // Opens a book of the given entries (through the files, as a start-up would).
  void OpenBook(const Entries& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      WriteTitle(static_cast<int>(i + 1), entries[i].first);
      WriteBody(static_cast<int>(i + 1), entries[i].second);
    }
    EntryCount = static_cast<int>(entries.size());
    ExportText();
    Open();
  }

  Entries Stored() const {
    Entries entries;
    for (int i = 1; i <= EntryCount; ++i) entries.emplace_back(ReadTitle(i), ReadBody(i));
    return entries;
  }

  // The book as the entry text file holds it.
  Entries Exported() const {
    int count = EntryCount;
    std::string slot_bytes = FileBytes("scards.dat");
    ::unlink("scards.dat");
    ImportText();
    Entries entries = Stored();
    PutFile("scards.dat", slot_bytes);
    EntryCount = count;
    return entries;
  }

  Entries Numbered(int n) {
    Entries entries;
    for (int i = 1; i <= n; ++i)
      entries.emplace_back("t" + std::to_string(i), "b" + std::to_string(i));
    return entries;
  }
};

}  // namespace

TEST_F(EntryCommandsTest, NewAddsAnEmptyEntryUpToFifty) {
  OpenBook(Numbered(49));
  f.Memo1->SetFocus();
  EXPECT_TRUE(NewEntry());
  EXPECT_EQ(EntryCount, 50);
  EXPECT_EQ(CurrentEntry, 50);
  EXPECT_EQ(f.Panel2->Caption(), "50");
  EXPECT_EQ(f.Edit1->Text(), "");
  EXPECT_EQ(f.ComboBox1->ItemIndex(), 49);
  EXPECT_EQ(Exported().back(), (std::pair<std::string, std::string>{"", ""}));
  EXPECT_TRUE(f.Memo1->hasFocus());  // the focus is not moved

  std::string before = FileBytes("scard.txt");
  EXPECT_FALSE(NewEntry());
  EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"A Maximum of 5o Entries is Supported."});
  EXPECT_EQ(EntryCount, 50);
  EXPECT_EQ(FileBytes("scard.txt"), before);
}

TEST_F(EntryCommandsTest, SaveStoresTheTrimmedFieldsAndLeavesThemAsTyped) {
  OpenBook({{"one", "1"}, {"two", "2"}});
  CurrentEntry = 2;
  f.Edit1->SetText(" " + std::string(90, 'T') + " ");
  f.Memo1->SetText("  body line\r\nsecond  ");
  SaveCurrentEntry();
  EXPECT_EQ(Exported(), (Entries{{"one", "1"}, {std::string(80, 'T'), "body line\r\nsecond"}}));
  EXPECT_EQ(f.Edit1->Text(), " " + std::string(90, 'T') + " ");
  EXPECT_EQ(f.Memo1->Text(), "  body line\r\nsecond  ");
  EXPECT_EQ(f.ComboBox1->Item(1), std::string(80, 'T'));
  EXPECT_EQ(f.ComboBox1->ItemIndex(), 1);
  EXPECT_EQ(ClipboardText(), "before");  // untouched since start-up

  f.Memo1->SetText(std::string(1500, 'L'));
  SaveCurrentEntry();
  EXPECT_EQ(ReadBody(2), std::string(1020, 'L'));
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(EntryCommandsTest, DeleteShowsTheEntryThatTakesTheNumber) {
  OpenBook({{"one", "1"}, {"two", "2"}, {"three", "3"}});
  CurrentEntry = 2;
  DeleteCurrentEntry();
  EXPECT_EQ(Exported(), (Entries{{"one", "1"}, {"three", "3"}}));
  EXPECT_EQ(f.Edit1->Text(), "three");
  EXPECT_EQ(f.Panel2->Caption(), "2");
  EXPECT_EQ(ClipboardText(), "3");
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"one", "three"}));

  DeleteCurrentEntry();  // the last one: the new last entry is shown
  EXPECT_EQ(CurrentEntry, 1);
  EXPECT_EQ(f.Edit1->Text(), "one");
  EXPECT_EQ(f.ComboBox1->ItemIndex(), 0);

  std::string before = FileBytes("scard.txt");
  DeleteCurrentEntry();
  EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Cannot Delete Single Entry"});
  EXPECT_EQ(EntryCount, 1);
  EXPECT_EQ(FileBytes("scard.txt"), before);
}

TEST_F(EntryCommandsTest, PasteCleansTheClipboardText) {
  const struct {
    const char* name;
    QString clipboard;
    std::string title, body;
  } cases[] = {
      {"tab, break and accent", QString::fromUtf8("Hello\tWorld\r\n\u00c9t\u00e9 second"),
       "HelloWorldt second", "HelloWorld\r\nt second"},
      {"LF line ends", QStringLiteral("  first\nsecond\n\n"), "firstsecond", "first\r\nsecond"},
      {"empty clipboard", QString(), "", ""},
      {"long first line", QString(100, u'x') + QStringLiteral("\nrest"), std::string(80, 'x'),
       std::string(100, 'x') + "\r\nrest"},
      {"unmappable", QString::fromUtf8("\u65e5 ok \u20ac"), "? ok", "? ok"},
  };
  OpenBook({{"one", "1"}});
  int n = 1;
  for (const auto& c : cases) {
    Clipboard()->setText(c.clipboard);
    PasteEntry();
    ++n;
    EXPECT_EQ(EntryCount, n) << c.name;
    EXPECT_EQ(Exported().back(), (std::pair{c.title, c.body})) << c.name;
    EXPECT_EQ(f.Edit1->Text(), c.title) << c.name;
    EXPECT_EQ(f.Panel2->Caption(), std::to_string(n)) << c.name;
    EXPECT_EQ(f.ComboBox1->ItemIndex(), n - 1) << c.name;
  }
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(EntryCommandsTest, PasteOfALongTextSaysItIsShortenedAndIgnoresTheLimit) {
  OpenBook(Numbered(50));
  Clipboard()->setText(QString(1500, u'p'));
  PasteEntry();
  EXPECT_EQ(EntryCount, 51);
  EXPECT_EQ(dialogs_.Messages(),
            std::vector<std::string>{"Entry will be shortened to max. of 1020 Characters."});
  EXPECT_EQ(Exported().back(), (std::pair{std::string(80, 'p'), std::string(1020, 'p')}));
  EXPECT_EQ(f.Memo1->Text(), std::string(1500, 'p'));  // the field keeps the pasted text
}

TEST_F(EntryCommandsTest, EnterSavesInBothFields) {
  OpenBook({{"one", "1"}, {"two", "2"}});
  f.Edit1->SetFocus();
  f.Edit1->setText("typed title");
  QTest::keyClick(f.Edit1, Qt::Key_Return);
  EXPECT_EQ(ReadTitle(1), "typed title");
  EXPECT_TRUE(f.Memo1->hasFocus());
  EXPECT_EQ(f.Memo1->Text(), "1");  // no line break in the contents field

  f.Memo1->moveCursor(QTextCursor::End);
  QTest::keyClicks(f.Memo1, "23");
  QTest::keyClick(f.Memo1, Qt::Key_Enter);
  EXPECT_EQ(ReadBody(1), "123");  // saved as it was before the key
  EXPECT_EQ(f.Memo1->Text(), "123\r\n");
  EXPECT_TRUE(f.Memo1->hasFocus());

  QTest::keyClick(f.Memo1, Qt::Key_A);
  EXPECT_EQ(ReadBody(1), "123");  // other keys do not save
}

TEST_F(EntryCommandsTest, EnterWhoseSaveFailsShowsTheErrorAndDropsTheKey) {
  OpenBook({{"one", "1"}});
  std::string before = FileBytes("scard.txt");
  for (QWidget* field : {static_cast<QWidget*>(f.Edit1), static_cast<QWidget*>(f.Memo1)}) {
    field->setFocus();
    FaultyFileSystem faults;
    faults.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(field->hasFocus());
  }
  EXPECT_EQ(dialogs_.Errors(),
            (std::vector<std::string>{"File access denied.", "File access denied."}));
  EXPECT_EQ(f.Memo1->Text(), "1");
  EXPECT_EQ(FileBytes("scard.txt"), before);
}

TEST_F(EntryCommandsTest, PickingAnEntryShowsItAndDiscardsUnsavedEdits) {
  OpenBook({{"one", "1"}, {"two", "2"}, {"three", "3"}});
  f.Memo1->SetText("edited, never saved");
  f.ComboBox1->setFocus();
  int reads_before = 0;
  {
    FaultyFileSystem counter;
    QTest::keyClick(f.ComboBox1, Qt::Key_Down);
    reads_before = counter.Count(FaultyFileSystem::Call::Open);
  }
  EXPECT_EQ(CurrentEntry, 2);
  EXPECT_EQ(f.Edit1->Text(), "two");
  EXPECT_EQ(ClipboardText(), "2");
  EXPECT_TRUE(f.Edit1->hasFocus());
  EXPECT_EQ(reads_before, 4);  // click and change: title and body read twice

  f.ComboBox1->setFocus();
  QTest::keyClick(f.ComboBox1, Qt::Key_Up);
  EXPECT_EQ(f.Memo1->Text(), "1");
  EXPECT_EQ(ReadBody(1), "1");
}

TEST_F(EntryCommandsTest, AFailedPickShowsOneError) {
  OpenBook({{"one", "1"}, {"two", "2"}});
  f.ComboBox1->setFocus();
  FaultyFileSystem faults;
  faults.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
  QTest::keyClick(f.ComboBox1, Qt::Key_Down);
  EXPECT_EQ(dialogs_.Errors(), std::vector<std::string>{"File access denied."});
}

TEST_F(EntryCommandsTest, TypingIntoTheEntryListChangesNothing) {
  OpenBook({{"one", "1"}, {"two", "2"}});
  f.ComboBox1->setFocus();
  f.ComboBox1->lineEdit()->selectAll();
  QTest::keyClicks(f.ComboBox1->lineEdit(), "tw");
  EXPECT_EQ(CurrentEntry, 1);
  EXPECT_EQ(f.Edit1->Text(), "one");
  EXPECT_EQ(f.ComboBox1->Text(), "tw");
  EXPECT_EQ(f.ComboBox1->ItemIndex(), -1);
  EXPECT_TRUE(dialogs_.shown.empty());
  QTest::keyClick(f.ComboBox1->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(f.ComboBox1->ItemCount(), 2);  // nothing inserted
}

TEST_F(EntryCommandsTest, AccentedTextSurvivesWidgetsAndBothFiles) {
  OpenBook({{"one", "1"}});
  f.Edit1->setText(QString::fromUtf8("Café €"));
  f.Memo1->setPlainText(QString::fromUtf8("naïve “quotes” — ok\nÅngström"));
  SaveCurrentEntry();
  EXPECT_NE(FileBytes("scard.txt")
                .find("title    =Caf\xe9 \x80\r\nbody     =na\xefve \x93quotes\x94 \x97 "
                      "ok\r\n\xc5ngstr\xf6m"),
            std::string::npos);

  SetDefaults();
  f.Edit1->clear();
  OpenEntries();
  EXPECT_EQ(f.Edit1->text(), QString::fromUtf8("Café €"));
  EXPECT_EQ(f.Memo1->toPlainText(), QString::fromUtf8("naïve “quotes” — ok\nÅngström"));
  EXPECT_EQ(f.ComboBox1->itemText(0), QString::fromUtf8("Café €"));
  ShowEntry(1);
  EXPECT_EQ(Clipboard()->text(), QString::fromUtf8("naïve “quotes” — ok\nÅngström"));
}

TEST_F(EntryCommandsTest, ABookNeverOpenedIsNeverWritten) {
  PutFile("scard.txt", "not readable as entries, but precious\r\n");
  std::string before = FileBytes("scard.txt");
  StartupPending = true;
  EXPECT_FALSE(NewEntry());
  SaveCurrentEntry();
  DeleteCurrentEntry();
  PasteEntry();
  f.Memo1->SetText("typed");
  f.Memo1->setFocus();
  QTest::keyClick(f.Memo1, Qt::Key_Return);  // refused: the key is dropped
  EXPECT_EQ(f.Memo1->Text(), "typed");
  EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>(5, BookNotOpenText));
  EXPECT_EQ(FileBytes("scard.txt"), before);
  EXPECT_FALSE(Exists("scards.dat"));
}
