#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "MainWindowFixture.h"
#include "support/EntryText.h"
#include "ui/DropDownList.h"
#include "ui/MemoField.h"
#include "ui/ShortcutDialog.h"
#include "ui/SummonOptions.h"
#include "ui/UserSettings.h"

namespace {

const std::string ThreeEntries =
    TextFileOf({{"Postal address", "street"}, {"Signature", "regards"}, {"Closing", "bye"}});

// Runs answer on the next modal window to show (a box or a dialog), once it is up.
void WhenModalShows(std::function<void(QWidget*)> answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      poll->deleteLater();
      answer(modal);
    }
  });
  poll->start(10);
}

}  // namespace

// Summoned, the window waits for a title typed into the entry list's field: the entry chosen
// there, or Esc, ends the summon once. Unsummoned, neither says anything.
TEST_F(MainWindowTest, ASummonEndsWithTheEntryChosenOrWithEsc) {
  PutFile(File("scard.txt"), ThreeEntries);
  MainWindow* form = Start();
  auto* list = Find(Main::EntryList);
  QSignalSpy picks(form, &MainWindow::summonedPick);
  QSignalSpy escapes(form, &MainWindow::summonedEscape);

  form->EnterSummoned();
  EXPECT_TRUE(form->Summoned());
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->lineEdit()->hasFocus(); }));
  EXPECT_EQ(list->lineEdit()->selectedText(), QStringLiteral("Postal address"));
  QTest::keyClicks(list->lineEdit(), QStringLiteral("sig"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->MatchPopup()->isVisible(); }));
  QTest::keyClick(list->MatchPopup(), Qt::Key_Return);
  EXPECT_EQ(picks.count(), 1);
  EXPECT_FALSE(form->Summoned());
  EXPECT_EQ(form->Book().CurrentEntry(), 2);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("regards"));

  // A pick and Esc that are not after a summon.
  list->lineEdit()->selectAll();
  QTest::keyClicks(list->lineEdit(), QStringLiteral("clo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->MatchPopup()->isVisible(); }));
  QTest::keyClick(list->MatchPopup(), Qt::Key_Return);
  QTest::keyClick(list->lineEdit(), Qt::Key_Escape);
  EXPECT_EQ(picks.count(), 1);
  EXPECT_EQ(escapes.count(), 0);

  // Esc in the opened matches closes them only; Esc in the window ends the summon.
  form->EnterSummoned();
  QTest::keyClicks(list->lineEdit(), QStringLiteral("post"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->MatchPopup()->isVisible(); }));
  QTest::keyClick(list->MatchPopup(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !list->MatchPopup()->isVisible(); }));
  EXPECT_TRUE(form->Summoned());
  QTest::keyClick(list->lineEdit(), Qt::Key_Escape);
  EXPECT_EQ(escapes.count(), 1);
  EXPECT_EQ(picks.count(), 1);
  EXPECT_FALSE(form->Summoned());
  EXPECT_EQ(form->Book().CurrentEntry(), 3);  // Esc chose nothing

  // A summon walked away from, another program taking the focus, is over: the pick after
  // it is an ordinary one.
  form->EnterSummoned();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isActiveWindow(); }));
  QApplication::setActiveWindow(nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Summoned(); }));
  // Summoned from another program before the window heard it had lost the focus: that late
  // news does not end the summon, only a walk away after the window came forward does.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isActiveWindow(); }));
  form->EnterSummoned(true);
  QApplication::setActiveWindow(nullptr);
  EXPECT_TRUE(form->Summoned());
  QApplication::setActiveWindow(form);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isActiveWindow(); }));
  QApplication::setActiveWindow(nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Summoned(); }));
  form->activateWindow();
  list->lineEdit()->selectAll();
  QTest::keyClicks(list->lineEdit(), QStringLiteral("sig"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->MatchPopup()->isVisible(); }));
  QTest::keyClick(list->MatchPopup(), Qt::Key_Return);
  EXPECT_EQ(picks.count(), 1);
}

// A summoned pick tells what it put on the clipboard, and nothing when it put nothing there:
// only that may be pasted into the other program, never what the clipboard held before.
TEST_F(MainWindowTest, ASummonedPickTellsTheTextItOffered) {
  PutFile(File("scard.txt"),
          TextFileOf({{"Signature", "regards"}, {"Blank", ""}, {"Closing", "bye"}}));
  MainWindow* form = Start();
  auto* list = Find(Main::EntryList);
  auto* contents = Find(Main::ContentsField);
  QSignalSpy picks(form, &MainWindow::summonedPick);
  QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
  const struct {
    const char* what;
    const char* typed;
    const char* draft;  // typed into the contents field before the summon, unsaved
    const char* offered;
    const char* clipboard;
  } cases[] = {
      {"an entry with an empty body", "blan", nullptr, "", "held before"},
      {"an entry with a body", "sig", nullptr, "regards", "regards"},
      {"another entry with a body", "clo", nullptr, "bye", "bye"},
      {"the entry whose unsaved edits the fields hold", "clo", "draft", "", "bye"},
  };
  for (const auto& c : cases) {
    if (c.draft) contents->setPlainText(QString::fromLatin1(c.draft));
    form->EnterSummoned();
    QTest::keyClicks(list->lineEdit(), QString::fromLatin1(c.typed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->MatchPopup()->isVisible(); })) << c.what;
    QTest::keyClick(list->MatchPopup(), Qt::Key_Return);
    ASSERT_EQ(picks.count(), 1) << c.what;
    EXPECT_EQ(picks.takeFirst().at(0).toString(), QString::fromLatin1(c.offered)) << c.what;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(c.clipboard)) << c.what;
  }
  EXPECT_EQ(contents->toPlainText(), QStringLiteral("draft"));
}

// The Options items stand for the user settings, and write them at once.
TEST_F(MainWindowTest, TheSummonOptionsShowAndWriteTheUserSettings) {
  const QString path = QString::fromStdString(File("config/snipcard.conf"));
  UserSettings settings(path);
  MainWindow* form = Start();
  SummonOptions options(form->OptionsMenu(), form, settings);
  EXPECT_TRUE(form->OptionsMenu()->actions().contains(options.ShortcutItem()));
  EXPECT_TRUE(options.PasteItem()->isCheckable());
  EXPECT_TRUE(options.PasteItem()->isChecked());
  options.PasteItem()->trigger();
  EXPECT_FALSE(UserSettings(path).PasteIntoPreviousProgram());

  // The dialog: a new key with OK is stored and told; Cancel keeps it; Clear turns it off.
  QSignalSpy changed(&options, &SummonOptions::shortcutChanged);
  const struct {
    QKeySequence typed;
    bool clear;
    bool ok;
    QString stored;
  } cases[] = {
      {QKeySequence(Qt::META | Qt::ALT | Qt::Key_V), false, true, QStringLiteral("Meta+Alt+V")},
      {QKeySequence(Qt::CTRL | Qt::Key_F12), false, false, QStringLiteral("Meta+Alt+V")},
      {QKeySequence(), true, true, QString()},
  };
  for (const auto& c : cases) {
    WhenModalShows([&](QWidget* modal) {
      auto* dialog = qobject_cast<ShortcutDialog*>(modal);
      ASSERT_TRUE(dialog);
      auto* field = dialog->findChild<QKeySequenceEdit*>(QStringLiteral("ShortcutField"));
      if (c.clear)
        field->clear();
      else
        field->setKeySequence(c.typed);
      c.ok ? dialog->accept() : dialog->reject();
    });
    options.ChooseShortcut();
    EXPECT_EQ(UserSettings(path).Shortcut(), c.stored) << c.stored.toStdString();
  }
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Meta+Alt+V"));
  EXPECT_EQ(changed.at(1).at(0).toString(), QString());
}

// A key another program holds is told once a run, by its name, with the dialog offered.
TEST_F(MainWindowTest, ATakenShortcutIsToldOnceAndOffersTheDialog) {
  UserSettings settings(QString::fromStdString(File("snipcard.conf")));
  MainWindow* form = Start();
  SummonOptions options(form->OptionsMenu(), form, settings);
  QString told;
  bool dialog_offered = false;
  WhenModalShows([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_TRUE(box);
    told = box->text();
    for (QAbstractButton* button : box->buttons())
      if (button->text().contains(QStringLiteral("Choose Another Key"))) {
        WhenModalShows([&](QWidget* dialog) {
          dialog_offered = qobject_cast<ShortcutDialog*>(dialog) != nullptr;
          static_cast<QDialog*>(dialog)->reject();
        });
        button->click();
      }
  });
  options.TellShortcutTaken(QStringLiteral("Ctrl+Alt+Ins"));
  EXPECT_TRUE(told.contains(
      QKeySequence(QStringLiteral("Ctrl+Alt+Ins")).toString(QKeySequence::NativeText)))
      << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("taken")));
  EXPECT_TRUE(dialog_offered);
  // Once: the second time shows nothing (a box would wait here for ever).
  options.TellShortcutTaken(QStringLiteral("Ctrl+Alt+Ins"));
}

// Summoned over an edit not yet saved, the pick goes to the other program as always, unasked,
// and the window keeps the edit and the entry it shows; the question waits for the user's
// return to Snipcard's own window.
TEST_F(MainWindowTest, ASummonedPickOverAnUnsavedEditPastesAndKeepsTheEdit) {
  PutFile(File("scard.txt"), ThreeEntries);
  MainWindow* form = Start();
  auto* list = Find(Main::EntryList);
  auto* contents = Find(Main::ContentsField);
  QSignalSpy picks(form, &MainWindow::summonedPick);
  contents->setPlainText(QStringLiteral("half a reply"));

  form->EnterSummoned();
  QTest::keyClicks(list->lineEdit(), QStringLiteral("sig"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->MatchPopup()->isVisible(); }));
  QTest::keyClick(list->MatchPopup(), Qt::Key_Return);
  ASSERT_EQ(picks.count(), 1);
  EXPECT_EQ(picks.takeFirst().at(0).toString(), QStringLiteral("regards"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("regards"));
  EXPECT_TRUE(boxes_.questions.empty());
  EXPECT_FALSE(form->Summoned());
  EXPECT_EQ(form->Book().CurrentEntry(), 1);
  EXPECT_EQ(contents->toPlainText(), QStringLiteral("half a reply"));
  EXPECT_EQ(Find(Main::TitleField)->text(), QStringLiteral("Postal address"));
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(Find(Main::ItemNumberBox)->text(), QStringLiteral("1"));

  // In the window itself, a pick asks about the edit as before.
  list->lineEdit()->selectAll();
  QTest::keyClicks(list->lineEdit(), QStringLiteral("clo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->MatchPopup()->isVisible(); }));
  QTest::keyClick(list->MatchPopup(), Qt::Key_Return);
  EXPECT_EQ(boxes_.questions.size(), 1u);
  EXPECT_EQ(form->Book().CurrentEntry(), 1);  // cancelled
  EXPECT_EQ(contents->toPlainText(), QStringLiteral("half a reply"));
}

// The shortcut field takes only a key that can summon without taking ordinary typing from
// every program; Esc cancels the dialog, Backspace and Delete clear the field.
TEST_F(MainWindowTest, TheShortcutDialogTakesOnlyKeysFitForAShortcut) {
  const QKeySequence before(QStringLiteral("Ctrl+Alt+Ins"));
  const struct {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* held;  // what the field holds after the key, in portable text
    bool refused;      // the dialog says why the key was not taken
  } cases[] = {
      {"a bare letter", Qt::Key_Q, Qt::NoModifier, "Ctrl+Alt+Ins", true},
      {"Shift and a letter", Qt::Key_Q, Qt::ShiftModifier, "Ctrl+Alt+Ins", true},
      {"Shift+Insert, the paste", Qt::Key_Insert, Qt::ShiftModifier, "Ctrl+Alt+Ins", true},
      {"Insert alone", Qt::Key_Insert, Qt::NoModifier, "Ctrl+Alt+Ins", true},
      {"Ctrl and a letter", Qt::Key_K, Qt::ControlModifier, "Ctrl+K", false},
      {"Super and a letter", Qt::Key_V, Qt::MetaModifier, "Meta+V", false},
      {"Alt+Insert", Qt::Key_Insert, Qt::AltModifier, "Alt+Ins", false},
      {"a lone function key", Qt::Key_F9, Qt::NoModifier, "F9", false},
      {"Pause", Qt::Key_Pause, Qt::NoModifier, "Pause", false},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "", false},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, "", false},
  };
  for (const auto& c : cases) {
    ShortcutDialog dialog(before);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* field = dialog.findChild<QKeySequenceEdit*>(QStringLiteral("ShortcutField"));
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("ShortcutNote"));
    ASSERT_TRUE(field && note);
    // As the platform sends it; QTest has no text for some of these keys.
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
    EXPECT_EQ(dialog.Keys().toString(QKeySequence::PortableText), QString::fromLatin1(c.held))
        << c.what;
    EXPECT_EQ(!note->text().isEmpty(), c.refused) << c.what;
    EXPECT_TRUE(dialog.isVisible()) << c.what;
  }

  // Esc, even as the first key, cancels the dialog and keeps the shortcut.
  const QString path = QString::fromStdString(File("config/snipcard.conf"));
  UserSettings settings(path);
  MainWindow* form = Start();
  SummonOptions options(form->OptionsMenu(), form, settings);
  WhenModalShows([](QWidget* modal) {
    QTest::keyClick(modal->findChild<QKeySequenceEdit*>(QStringLiteral("ShortcutField")),
                    Qt::Key_Escape);
  });
  options.ChooseShortcut();
  EXPECT_EQ(UserSettings(path).Shortcut(), before.toString(QKeySequence::PortableText));
  // Enter alone is OK's, after a key chosen.
  WhenModalShows([](QWidget* modal) {
    auto* field = modal->findChild<QKeySequenceEdit*>(QStringLiteral("ShortcutField"));
    QTest::keyClick(field, Qt::Key_F8);
    // Where the user's Enter goes: the field has the focus, whether or not the window is active
    // yet on a busy machine.
    QTest::keyClick(field, Qt::Key_Return);
  });
  options.ChooseShortcut();
  EXPECT_EQ(UserSettings(path).Shortcut(), QStringLiteral("F8"));
}
