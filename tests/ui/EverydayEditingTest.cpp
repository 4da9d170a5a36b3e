#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTextCursor>

#include "MainWindowFixture.h"
#include "book/BookMessages.h"
#include "platform/qt/BookText.h"
#include "support/EntryText.h"
#include "support/ScratchDirectory.h"
#include "ui/DisplayModes.h"
#include "ui/EditField.h"
#include "ui/MemoField.h"
#include "ui/UserSettings.h"

namespace {

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

// Types text as a keyboard of its language does, one key per character (QTest types ASCII
// only).
void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

}  // namespace

// Enter saves while the user types on; a question about characters the files cannot hold
// takes the focus for a moment, as a real box does. The field goes on where it was: the line
// break and the next words follow the text typed, none lands at the start.
TEST_F(MainWindowTest, AQuestionOpenedByEnterLeavesTheTypingWhereItWas) {
  MainWindow* form = Start();
  auto* title = Find(Main::TitleField);
  auto* contents = Find(Main::ContentsField);
  boxes_.confirm_save = true;
  boxes_.while_asking = [&] { Find(Main::EntryList)->setFocus(); };
  title->setText(Utf8("Re\x01ply"));
  title->setCursorPosition(2);
  // A bell character pasted in from a terminal, say.
  contents->setPlainText(Utf8("Dear\x07 Anna,\n"));
  FocusAndActivate(contents);
  contents->moveCursor(QTextCursor::End);
  Type(contents, Utf8("Z powa\u017caniem,"));
  QTest::keyClick(contents, Qt::Key_Return);
  QTest::keyClicks(contents, QStringLiteral("Anna Nowak"));

  EXPECT_EQ(boxes_.questions, std::vector<std::string>{UnstorableQuestionText(2)});
  EXPECT_EQ(form->Book().ReadBody(1), "Dear? Anna,\r\nZ powa\u017caniem,");
  EXPECT_EQ(contents->toPlainText(), Utf8("Dear? Anna,\nZ powa\u017caniem,\nAnna Nowak"));
  EXPECT_EQ(contents->textCursor().position(), contents->toPlainText().size());
  EXPECT_EQ(title->text(), QStringLiteral("Re?ply"));
  EXPECT_EQ(title->cursorPosition(), 2);

  // Saved by SAV, a long text keeps its cursor and its scrolling as well.
  QString lines = Utf8("\x02");
  for (int i = 0; i < 40; ++i) lines += QStringLiteral("line\n");
  contents->setPlainText(lines);
  QTextCursor at = contents->textCursor();
  at.setPosition(7);
  contents->setTextCursor(at);
  contents->verticalScrollBar()->setValue(3);
  Click(Find(Main::SaveButton));
  EXPECT_EQ(contents->toPlainText(), QStringLiteral("?") + lines.mid(1));
  EXPECT_EQ(contents->textCursor().position(), 7);
  EXPECT_EQ(contents->verticalScrollBar()->value(), 3);
}

// After NEW the title field has the focus: the title typed at once goes there, not into the
// search, and Space types a space rather than pressing NEW again.
TEST_F(MainWindowTest, NewGivesTheNewEntrysTitleTheFocus) {
  MainWindow* form = Start();
  const struct {
    const char* how;
    std::function<void()> run;
  } ways[] = {
      {"a click on NEW", [&] { Click(Find(Main::NewButton)); }},
      {"File > New from the search field",
       [&] {
         FocusAndActivate(Find(Main::EntryList));
         Find(Main::NewItem)->trigger();
       }},
  };
  int count = form->Book().EntryCount();
  for (const auto& way : ways) {
    way.run();
    ++count;
    EXPECT_EQ(form->Book().EntryCount(), count) << way.how;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find(Main::TitleField)->hasFocus(); })) << way.how;
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("New reply"));
    EXPECT_EQ(Find(Main::TitleField)->text(), QStringLiteral("New reply")) << way.how;
    EXPECT_EQ(form->Book().EntryCount(), count) << way.how;  // Space added no entry
    QTest::keyClick(Find(Main::TitleField), Qt::Key_Return);
    EXPECT_EQ(form->Book().ReadTitle(count), "New reply") << way.how;
  }
}

// The item-number box shows the number and takes no input, and looks so: no frame of a field.
TEST_F(MainWindowTest, TheItemNumberBoxIsALabel) {
  Start();
  auto* box = Find(Main::ItemNumberBox);
  EXPECT_EQ(box->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(box->textInteractionFlags() & Qt::TextEditable, Qt::NoTextInteraction);
  EXPECT_NE(box->cursor().shape(), Qt::IBeamCursor);
}

// The big display grows its fields with the window and keeps its size for the next run in
// the user's settings; the small display stays the designed strip.
TEST_F(MainWindowTest, TheBigDisplayGrowsItsFieldsAndKeepsItsSize) {
  ScratchDirectory config;
  const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path()));
  MainWindow* form = Start();
  auto* title = Find(Main::TitleField);
  auto* contents = Find(Main::ContentsField);
  EXPECT_EQ(form->OuterGeometry().size(), QSize(583, 390));
  EXPECT_EQ(contents->size(), QSize(393, 217));

  form->SetOuterSize(783, 590);
  EXPECT_TRUE(QTest::qWaitFor([&] { return contents->size() == QSize(593, 417); }))
      << contents->width() << "x" << contents->height();
  EXPECT_EQ(title->width(), 585);
  EXPECT_EQ(title->pos(), QPoint(56, 64));
  EXPECT_EQ(contents->pos(), QPoint(56, 112));

  Click(Find(Main::DisplayButton));  // small: the designed strip
  EXPECT_EQ(form->OuterGeometry().size(), QSize(583, 45));
  Click(Find(Main::DisplayButton));  // big again, as large as it was
  EXPECT_EQ(form->OuterGeometry().size(), QSize(783, 590));

  Click(Find(Main::ExitButton));
  EXPECT_EQ(UserSettings().BigDisplaySize(), QSize(783, 590));
  Start();
  EXPECT_EQ(form_->OuterGeometry().size(), QSize(783, 590));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Find(Main::ContentsField)->size() == QSize(593, 417); }));
  form_.reset();
  qputenv("XDG_CONFIG_HOME", previous);
}
