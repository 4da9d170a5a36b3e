// The main window never changes or throws away what the user typed or copied without a
// word: the paste of letters beyond ASCII, the strip's pick, unsaved text before a command
// or a close, Undo Delete, and the keys that reach the commands in either display.

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "MainWindowFixture.h"
#include "book/BookMessages.h"
#include "platform/qt/BookText.h"
#include "support/EntryText.h"
#include "support/Wait.h"
#include "ui/DropDownList.h"
#include "ui/EditField.h"
#include "ui/MemoField.h"

namespace {

const std::string ThreeEntries = TextFileOf(
    {{"IBAN", "DE00 1234"}, {"Signature", "Kind regards"}, {"Address", "Main Street 1"}});

class UserTextTest : public MainWindowTest {
 protected:
  MainWindow* StartWithThree() {
    PutFile(File("scard.txt"), ThreeEntries);
    return Start();
  }
  std::string Title() const { return ToBookText(Find(Main::TitleField)->text()); }
  std::string Contents() const { return Find(Main::ContentsField)->BookText(); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
};

TEST_F(UserTextTest, PasteKeepsEveryLetterAndWritesTheCodePageFormToTheFile) {
  MainWindow* form = Start();
  const std::string text =
      "Gr\u00fc\u00dfe aus Z\u00fcrich \u2013 5 \u20ac, \u041f\u0440\u0438 \u0142\u0105cz\u0119 "
      "\U0001F600";
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  Click(Find(Main::PasteButton));
  EXPECT_EQ(form->Book().ReadTitle(2), text);
  EXPECT_EQ(form->Book().ReadBody(2), text);
  EXPECT_NE(FileBytes(File("scard.txt"))
                .find("title    =Gr\xfc\xdf"
                      "e aus Z\xfcrich \x96 5 \x80, ??? lacze ?\r\n"),
            std::string::npos);
  EXPECT_EQ(Find(Main::ContentsField)->toPlainText(), QString::fromStdString(text));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(UserTextTest, AfterAPickInTheStripTypingStaysInTheEntryList) {
  MainWindow* form = StartWithThree();
  Click(Find(Main::DisplayButton));
  ASSERT_FALSE(form->State().BigDisplay);
  auto* list = Find(Main::EntryList);
  list->setFocus();
  Key(Qt::Key_Down, Qt::NoModifier);
  ASSERT_EQ(form->Book().CurrentEntry(), 2);
  EXPECT_TRUE(list->hasFocus());
  QTest::keyClicks(QApplication::focusWidget(), "sql");
  Key(Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(form->Book().ReadTitle(2), "Signature");
  EXPECT_EQ(FileBytes(File("scard.txt")), ThreeEntries);
  // Nothing matched "sql": the open list says so until Esc takes the typing back.
  ASSERT_TRUE(list->MatchPopup()->isVisible());
  QTest::keyClick(list->MatchPopup(), Qt::Key_Escape);
  EXPECT_EQ(list->currentText(), QStringLiteral("Signature"));

  // The big display keeps the title field's focus after a pick.
  Click(Find(Main::DisplayButton));
  list->setFocus();
  Key(Qt::Key_Down, Qt::NoModifier);
  EXPECT_TRUE(Find(Main::TitleField)->hasFocus());
}

TEST_F(UserTextTest, TypingFindsAnEntryByItsBodyAndEnterPicksTheFirstMatch) {
  MainWindow* form = StartWithThree();
  auto* list = Find(Main::EntryList);
  Find(Main::TitleField)->setFocus();
  Key(Qt::Key_F);
  QTest::keyClicks(QApplication::focusWidget(), "regards");
  QAbstractItemView* matches = list->MatchPopup();
  ASSERT_TRUE(WaitUntil([&] { return matches->isVisible(); })) << "no matches shown";
  ASSERT_EQ(matches->model()->rowCount(), 1);
  EXPECT_TRUE(matches->model()->index(0, 0).data().toString().startsWith(
      QStringLiteral("Signature \u2014 ")));
  QTest::keyClick(matches, Qt::Key_Return);
  EXPECT_EQ(form->Book().CurrentEntry(), 2);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Kind regards"));

  // A body saved anew is found by its new text.
  Find(Main::ContentsField)->setPlainText(QStringLiteral("Best wishes"));
  Click(Find(Main::SaveButton));
  Key(Qt::Key_F);
  QTest::keyClicks(QApplication::focusWidget(), "wishes");
  ASSERT_TRUE(WaitUntil([&] { return matches->isVisible(); })) << "no matches shown";
  EXPECT_EQ(matches->model()->rowCount(), 1);
}

TEST_F(UserTextTest, UnsavedTextIsAskedAboutBeforeACommandAndBeforeClosing) {
  MainWindow* form = StartWithThree();
  Find(Main::ContentsField)->setPlainText(QStringLiteral("DE00 1234\nreply typed after Enter"));

  boxes_.save_answer = SaveAnswer::Cancel;
  Click(Find(Main::NewButton));
  EXPECT_EQ(boxes_.questions, std::vector<std::string>{SaveChangesText(1)});
  EXPECT_EQ(form->Book().EntryCount(), 3);
  EXPECT_EQ(Contents(), "DE00 1234\r\nreply typed after Enter");
  EXPECT_EQ(FileBytes(File("scard.txt")), ThreeEntries);

  Click(Find(Main::ExitButton));
  EXPECT_TRUE(form->isVisible());
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(Exists(File("scard.prf")));

  boxes_.save_answer = SaveAnswer::Save;
  Click(Find(Main::NewButton));
  EXPECT_EQ(form->Book().ReadBody(1), "DE00 1234\r\nreply typed after Enter");
  EXPECT_EQ(form->Book().EntryCount(), 4);

  // Nothing unsaved: no question, and X closes at once.
  boxes_.questions.clear();
  Click(Find(Main::ExitButton));
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(boxes_.questions.empty());
  EXPECT_TRUE(Exists(File("scard.prf")));
}

TEST_F(UserTextTest, ClosingWithUnsavedTextDiscardedClosesOnceAndStoresNothing) {
  MainWindow* form = StartWithThree();
  Find(Main::TitleField)->setText(QStringLiteral("renamed"));
  boxes_.save_answer = SaveAnswer::Discard;
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(boxes_.questions, std::vector<std::string>{SaveChangesText(1)});
  EXPECT_EQ(FileBytes(File("scard.txt")), ThreeEntries);
}

TEST_F(UserTextTest, UndoDeleteGivesBackTheEntryInBothFiles) {
  MainWindow* form = StartWithThree();
  auto* undo = Find(Main::UndoDeleteItem);
  EXPECT_FALSE(undo->isEnabled());
  Find(Main::EntryList)->setFocus();
  Key(Qt::Key_Down, Qt::NoModifier);
  ASSERT_EQ(form->Book().CurrentEntry(), 2);
  const std::string text = FileBytes(File("scard.txt")), slot_file = FileBytes(File("scards.dat"));
  Click(Find(Main::DeleteButton));
  EXPECT_EQ(form->Book().EntryCount(), 2);
  EXPECT_TRUE(undo->isEnabled());

  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(FileBytes(File("scard.txt")), text);
  EXPECT_EQ(FileBytes(File("scards.dat")), slot_file);
  EXPECT_EQ(form->Book().CurrentEntry(), 2);
  EXPECT_EQ(Title(), "Signature");
  EXPECT_EQ(Find(Main::EntryList)->currentText(), QStringLiteral("Signature"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
  EXPECT_FALSE(undo->isEnabled());
}

TEST_F(UserTextTest, KeysReachTheCommandsInBothDisplays) {
  MainWindow* form = StartWithThree();
  Find(Main::TitleField)->setFocus();
  Find(Main::TitleField)->setText(QStringLiteral("IBAN DE"));
  Key(Qt::Key_S);
  EXPECT_EQ(form->Book().ReadTitle(1), "IBAN DE");
  Key(Qt::Key_N);
  EXPECT_EQ(form->Book().EntryCount(), 4);
  Key(Qt::Key_F);
  auto* list = Find(Main::EntryList);
  EXPECT_TRUE(list->hasFocus());
  EXPECT_EQ(list->lineEdit()->selectedText(), list->currentText());

  // The strip shows no menu; the keys still work, but SAV's, like SAV, does not.
  Click(Find(Main::DisplayButton));
  ASSERT_FALSE(form->State().BigDisplay);
  list->setFocus();
  EXPECT_FALSE(Find(Main::SaveItem)->isEnabled());
  Key(Qt::Key_F);
  EXPECT_TRUE(list->hasFocus());
  Key(Qt::Key_N);
  EXPECT_EQ(form->Book().EntryCount(), 5);
  EXPECT_TRUE(form->State().BigDisplay);  // NEW goes big, as its button does
  Key(Qt::Key_Q);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(boxes_.questions.empty());
}

}  // namespace
