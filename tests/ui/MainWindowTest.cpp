/*
 * Checks the main window as a user meets it: the designed places, captions and hints of its
 * controls, Tab order and keyboard access, the menus, the big and small layouts and how switching
 * between them moves the window, stacking, start-up, closing with the preferences file, and
 * editing, saving and picking entries. Most tests run the real window from MainWindowFixture on a
 * scratch data folder whose file calls can be made to fail. scard.prf is seeded with Prefs before
 * Start to set the stored position, layout and stacking. TopAfterToggle and StartPlace are checked
 * as plain functions against tables of cases, and the window tests then check that the real window
 * moves the same way.
 */
#include <sys/stat.h>

#include <iostream>

#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTimer>

#include "MainWindowFixture.h"
#include "book/BookMessages.h"
#include "book/EntryBook.h"
#include "platform/IoError.h"
#include "platform/qt/BookText.h"
#include "platform/qt/Screen.h"
#include "platform/qt/TopLevelWindow.h"
#include "prefs/Preferences.h"
#include "storage/SlotFile.h"
#include "support/EntryText.h"
#include "support/FaultyFileSystem.h"
#include "support/Wait.h"
#include "ui/DisplayPlacement.h"
#include "ui/DragArea.h"
#include "ui/DropDownList.h"
#include "ui/EditField.h"
#include "ui/MemoField.h"
#include "ui/Picture.h"

namespace {

// Builds scard.prf text in the file's layout: each key padded to ten characters, then "; ", the
// value and CRLF. Prefs(100, 150, "small", "onbottom") begins "XPOS      ; 100\r\nYPOS      ;
// 150\r\n".
const std::string Prefs(int left, int top, const char* display, const char* stacking) {
  return "XPOS      ; " + std::to_string(left) + "\r\nYPOS      ; " + std::to_string(top) +
         "\r\nDisplay   ; " + display + "\r\nAllOnTop  ; " + stacking + "\r\n";
}

// Two entries in scard.txt's layout as TextFileOf writes them: titles one and two, with bodies 1
// and 2.
const std::string TwoEntries = TextFileOf({{"one", "1"}, {"two", "2"}});

// Names the focused control by its nearest named ancestor, because the focus can rest on an
// unnamed inner widget such as a combo box's line edit. Gives an empty name when nothing has
// focus.
QString FocusName() {
  QWidget* w = QApplication::focusWidget();
  while (w && w->objectName().isEmpty()) w = w->parentWidget();
  return w ? w->objectName() : QString();
}

}  // namespace

TEST_F(MainWindowTest, ControlsSitAtTheirDesignedPlaces) {
  // Make, not Start: the window is never shown, so each geometry read is the designed one before
  // any placement.
  MainWindow* form = Make();
  const struct {
    const char* name;
    const char* parent;
    QRect place;
    const char* caption;
    const char* hint;
  } cases[] = {
      {Main::Strip.name, Main::Background.name, {0, 0, 609, 35}, "", ""},
      {Main::ItemNumberBox.name, Main::Strip.name, {10, 4, 33, 25}, "1", "Item #"},
      {Main::EntryList.name, Main::Strip.name, {50, 4, 237, 21}, "a", "Select an Entry"},
      {Main::NewButton.name, Main::Strip.name, {296, 4, 41, 25}, "NEW", "Add New Entry"},
      {Main::SaveButton.name, Main::Strip.name, {336, 4, 41, 25}, "SAV", "Save Entry"},
      {Main::DeleteButton.name, Main::Strip.name, {376, 4, 41, 25}, "DEL", "Delete Entry"},
      {Main::PasteButton.name, Main::Strip.name, {416, 4, 41, 25}, "PASTE", "Paste New Entry"},
      {Main::HelpBevel.name, Main::Strip.name, {460, 4, 25, 25}, "", ""},
      {Main::HelpIcon.name, Main::Strip.name, {464, 6, 20, 18}, "", "Help"},
      {Main::MinimizeButton.name, Main::Strip.name, {488, 4, 25, 25}, "__", "Minimize"},
      {Main::DisplayBevel.name, Main::Strip.name, {516, 4, 25, 25}, "", ""},
      {Main::BigDisplayIcon.name, Main::Strip.name, {518, 6, 19, 19}, "", "Big Display"},
      {Main::SmallDisplayIcon.name, Main::Strip.name, {518, 6, 19, 23}, "", "Small Display"},
      {Main::ExitButton.name, Main::Strip.name, {544, 4, 25, 25}, "X", "Exit"},
      {Main::DisplayButton.name, Main::Strip.name, {460, 56, 49, 25}, "SMALL", ""},
      {Main::TitleCaption.name, Main::Background.name, {56, 44, 30, 17}, "Title :", ""},
      {Main::TitleField.name, Main::Background.name, {56, 64, 385, 21}, "a", ""},
      {Main::ContentsCaption.name, Main::Background.name, {56, 96, 52, 17}, "Contents :", ""},
      {Main::ContentsField.name, Main::Background.name, {56, 112, 393, 217}, "b", ""},
  };
  for (const auto& c : cases) {
    auto* w = form->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_TRUE(w) << c.name;
    // Each control must sit in its designed parent, either the strip or the background, because
    // its place is given in the parent's coordinates.
    EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.parent)) << c.name;
    EXPECT_EQ(w->geometry(), c.place) << c.name;
    EXPECT_EQ(w->toolTip(), QString::fromLatin1(c.hint)) << c.name;
    EXPECT_EQ(w->accessibleDescription(), QString::fromLatin1(c.hint)) << c.name;
    // Only controls that have a hint must keep it up for 2500 ms.
    if (c.hint[0]) {
      EXPECT_EQ(w->toolTipDuration(), 2500) << c.name;
    }
    // Reads the shown text according to the control's kind. Controls of other kinds keep an empty
    // caption, which the cases give as "".
    QString caption;
    if (auto* b = qobject_cast<QPushButton*>(w))
      caption = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
      caption = l->text();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
      caption = e->text();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
      caption = m->toPlainText();
    else if (auto* box = qobject_cast<QComboBox*>(w))
      caption = box->currentText();
    EXPECT_EQ(caption, QString::fromLatin1(c.caption)) << c.name;
  }
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Rudazodor"));
  // Hints appear after the style's wake-up delay of 500 ms.
  EXPECT_EQ(form->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
  EXPECT_TRUE(Find(Main::ExitButton)->font().bold());
  EXPECT_EQ(Find(Main::HelpIcon)->pixmap().size(), QSize(20, 18));
  EXPECT_EQ(Find(Main::BigDisplayIcon)->pixmap().size(), QSize(19, 20));
  EXPECT_EQ(Find(Main::SmallDisplayIcon)->pixmap().size(), QSize(17, 18));
  // The open list shows at most eight titles before it scrolls.
  EXPECT_EQ(Find(Main::EntryList)->maxVisibleItems(), 8);
}

TEST_F(MainWindowTest, EveryCaptionFitsItsControl) {
  Make();
  for (QPushButton* b : {Find(Main::NewButton), Find(Main::SaveButton), Find(Main::DeleteButton),
                         Find(Main::PasteButton), Find(Main::DisplayButton),
                         Find(Main::MinimizeButton), Find(Main::ExitButton)}) {
    for (const char* text : {"SMALL", "BIG"}) {
      if (b != Find(Main::DisplayButton) && QString::fromLatin1(text) != b->text()) continue;
      QStyleOptionButton option;
      option.initFrom(b);
      QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
      EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), room.width())
          << b->objectName().toStdString();
    }
  }
  // Each caption label must be wide enough for its text in the current font.
  for (QLabel* label : {Find(Main::TitleCaption), Find(Main::ContentsCaption)})
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
        << label->objectName().toStdString();
  // SMALL, the longer of the display button's two texts, must fit within its designed width of 49
  // less 8.
  Find(Main::DisplayButton)->setText(QStringLiteral("SMALL"));
  EXPECT_LE(Find(Main::DisplayButton)->fontMetrics().horizontalAdvance(QStringLiteral("SMALL")),
            49 - 8);
}

TEST_F(MainWindowTest, TabVisitsTheStripFromLeftToRightThenTheFields) {
  MainWindow* form = Start();
  // Every control the layout shows, once, in the order the eye reads them; the button below
  // the strip and the hidden display icon are passed by, and in the small display the
  // fields too.
  auto round = [this] {
    Find(Main::EntryList)->setFocus();
    QStringList visited{FocusName()};
    // Eleven Tab presses after the starting control give twelve names. In the big layout the round
    // has eleven stops, so the twelfth name is the list again. In the small layout it has seven,
    // so the names repeat from the eighth.
    for (int i = 0; i < 11; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << FocusName();
    }
    return visited.join(u' ');
  };
  EXPECT_EQ(round(), QStringLiteral("ComboBox1 Button1 Button2 Button3 Button4 Image3 Button6 "
                                    "Image2 Button7 Edit1 Memo1 ComboBox1"));
  Click(Find(Main::DisplayButton));
  // Checks that the toggle went through before the second round, so that round runs in the small
  // layout.
  ASSERT_FALSE(form->State().BigDisplay);
  EXPECT_EQ(round(), QStringLiteral("ComboBox1 Button1 Button4 Image3 Button6 Image1 Button7 "
                                    "ComboBox1 Button1 Button4 Image3 Button6"));
}

TEST_F(MainWindowTest, TheIconsAreButtonsWithNamesAndTheFieldsHaveNames) {
  Start();
  const struct {
    QWidget* control;
    const char* name;
  } named[] = {{Find(Main::HelpIcon), "Help"},
               {Find(Main::SmallDisplayIcon), "Small display"},
               {Find(Main::BigDisplayIcon), "Big display"},
               {Find(Main::TitleField), "Title"},
               {Find(Main::ContentsField), "Contents"},
               {Find(Main::EntryList), "Entries"}};
  // Screen readers get these names: the icons carry no text of their own, and the fields have none
  // besides their contents.
  for (const auto& n : named)
    EXPECT_EQ(n.control->accessibleName(), QString::fromLatin1(n.name))
        << n.control->objectName().toStdString();
  // Reached by the keyboard, the help icon shows a focus frame and Enter presses it. The frame
  // is the style's keyboard focus frame, which only a real Tab press turns on.
  auto* help = Find(Main::HelpIcon);
  const QImage plain = help->grab().toImage();
  // Up to 20 presses; when nothing has focus, the press goes to the window itself.
  for (int presses = 0; presses < 20 && !help->hasFocus(); ++presses)
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form_.get(),
                    Qt::Key_Tab);
  ASSERT_TRUE(help->hasFocus()) << "Tab never reached the help icon; at "
                                << FocusName().toStdString();
  // The focus frame is detected as any change from the rendering grabbed before the first Tab.
  EXPECT_TRUE(WaitUntil([&] { return help->grab().toImage() != plain; }))
      << "no focus frame on the help icon";
  QSignalSpy pressed(help, &Picture::clicked);
  QTest::keyClick(help, Qt::Key_Return);
  // The press is animated: clicked comes once the button has shown itself down.
  EXPECT_TRUE(WaitUntil([&] { return pressed.count() > 0; })) << "Enter did not press it";
  // One Enter gives exactly one click.
  EXPECT_EQ(pressed.count(), 1);
}

TEST_F(MainWindowTest, MenuHasItsItemsAndTheCheckMark) {
  Make();
  QStringList menus, mnemonics;
  // The text without its & markers, as the menu shows it.
  auto shown = [](const QAction* a) { return QString(a->text()).remove(u'&'); };
  for (QAction* a : Find(Main::MenuBar)->actions()) {
    QStringList items;
    for (QAction* item : a->menu()->actions()) {
      items << shown(item);
      // An item with no marked letter, such as a separator, gives an empty mnemonic; hence the
      // double spaces in the expected string.
      mnemonics << QKeySequence::mnemonic(item->text()).toString();
    }
    // Each menu is listed as its name, a colon and its items joined by commas, so a separator
    // shows as an empty item. Its own mnemonic follows its items': File's items give Alt+N, Alt+S,
    // Alt+U, Alt+F, an empty one and Alt+X, and then File itself gives Alt+F.
    menus << shown(a) + u':' + items.join(u',');
    mnemonics << QKeySequence::mnemonic(a->text()).toString();
  }
  EXPECT_EQ(menus.join(u'|'),
            QStringLiteral("File:New Entry,Save Entry,Undo Delete,Find Entry,,Exit|Options:Always "
                           "On Top,Toggle Big/Small Screen Size,,Keep in Tray When Closed,Start "
                           "at Login,Merge Changes Made Elsewhere|Help:Contents,About"));
  EXPECT_EQ(mnemonics.join(u' '),
            QStringLiteral("Alt+N Alt+S Alt+U Alt+F  Alt+X Alt+F Alt+A "
                           "Alt+T  Alt+K Alt+L Alt+M Alt+O Alt+C Alt+A Alt+H"));
  const struct {
    Designed<QAction> item;
    const char* key;
  } keys[] = {{Main::NewItem, "Ctrl+N"},
              {Main::SaveItem, "Ctrl+S"},
              {Main::UndoDeleteItem, "Ctrl+Alt+Z"},
              {Main::FindItem, "Ctrl+F"},
              {Main::ExitItem, "Ctrl+Q"}};
  for (const auto& k : keys)
    EXPECT_EQ(Find(k.item)->shortcut().toString(), QString::fromLatin1(k.key)) << k.item.name;
  EXPECT_TRUE(Find(Main::AlwaysOnTopItem)->isCheckable());
  // The on-top item starts unchecked, matching the onbottom stacking that a fresh folder's
  // preferences record.
  EXPECT_FALSE(Find(Main::AlwaysOnTopItem)->isChecked());
}

TEST_F(MainWindowTest, FirstRunOpensBigAtTheOriginWithTheSeededEntry) {
  QGuiApplication::clipboard()->setText(QStringLiteral("copied elsewhere"));
  MainWindow* form = Start();
  // A folder with no scard.prf opens at (0, 0), big, at 583 by 390.
  EXPECT_EQ(form->OuterGeometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(form->OuterHeight(), 390);
  EXPECT_EQ(form->OuterGeometry().size(), QSize(583, 390));
  // The seeded entry's title is "a", and it is current.
  EXPECT_EQ(ToBookText(Find(Main::EntryList)->currentText()), "a");
  // Start-up does not replace text copied elsewhere, even though it shows an entry.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied elsewhere"));
  EXPECT_FALSE(form->State().StartupPending);
  form->close();
  // Closing leaves the folder with exactly these three files.
  EXPECT_EQ(ListDirectory(dir_->Path()), "scard.prf scard.txt scards.dat");
  // Only the start of scard.prf is compared: the position, the display, the stacking and the empty
  // misc05 line after them.
  std::string expected = Prefs(0, 0, "big", "onbottom") + "misc05    ;\r\n";
  EXPECT_EQ(FileBytes(File("scard.prf")).substr(0, expected.size()), expected);
}

TEST_F(MainWindowTest, BothLayoutsAsDesigned) {
  PutFile(File("scard.prf"), Prefs(100, 150, "small", "onbottom"));
  MainWindow* form = Start();
  // The small layout is 45 high, with the strip 10 pixels down and a free band above it.
  EXPECT_EQ(form->OuterGeometry(), QRect(100, 150, 583, 45));
  EXPECT_EQ(Find(Main::Strip)->pos(), QPoint(0, 10));
  EXPECT_FALSE(Find(Main::MenuBar)->isVisible());
  // In the small layout the Options menu is disabled, and SAV and DEL are too.
  EXPECT_FALSE(Find(Main::OptionsMenu)->menuAction()->isEnabled());
  EXPECT_TRUE(Find(Main::BigDisplayIcon)->isVisible());
  EXPECT_FALSE(Find(Main::SmallDisplayIcon)->isVisible());
  EXPECT_FALSE(Find(Main::SaveButton)->isEnabled());
  EXPECT_FALSE(Find(Main::DeleteButton)->isEnabled());
  EXPECT_EQ(Find(Main::DisplayButton)->text(), QStringLiteral("BIG"));
  EXPECT_EQ(form->windowTitle(), QString());
  EXPECT_FALSE(form->Framed());
  // The small layout's background takes Highlight, and the strip keeps Button.
  EXPECT_EQ(Find(Main::Background)->palette().color(QPalette::Window),
            QApplication::palette().color(QPalette::Highlight));
  EXPECT_EQ(Find(Main::Strip)->palette().color(QPalette::Window),
            QApplication::palette().color(QPalette::Button));

  Click(Find(Main::DisplayButton));  // 150 is not below a quarter of 768: the window stays
  EXPECT_EQ(form->OuterGeometry(), QRect(100, 150, 583, 390));
  EXPECT_TRUE(Find(Main::MenuBar)->isVisible());
  EXPECT_TRUE(Find(Main::SmallDisplayIcon)->isVisible());
  EXPECT_FALSE(Find(Main::BigDisplayIcon)->isVisible());
  EXPECT_TRUE(Find(Main::SaveButton)->isEnabled());
  EXPECT_EQ(Find(Main::DisplayButton)->text(), QStringLiteral("SMALL"));
  EXPECT_EQ(Find(Main::Strip)->pos(), QPoint(0, 0));
  // The big layout's background takes Button, the strip's colour, as well.
  EXPECT_EQ(Find(Main::Background)->palette().color(QPalette::Window),
            QApplication::palette().color(QPalette::Button));
  EXPECT_FALSE(form->Framed());  // only the display icons restore the frame
  EXPECT_EQ(form->windowTitle(), QString());
}

TEST(DisplayPlacement, KeepsTheWindowOnTheScreen) {
  const struct {
    bool going_small;
    int top, height, screen, expected;
  } cases[] = {
      {true, 500, 390, 768, 668},   // moved to 820, kept at 668
      {true, 100, 390, 768, 100},   // 490 is not above 506.88
      {true, 117, 390, 768, 437},   // 507 is
      {true, 270, 390, 1000, 270},  // 660 is exactly 0.66 of 1000: not above
      {true, 271, 390, 1000, 591},  {false, 668, 45, 768, 348},
      {false, 150, 45, 768, 150},                                // not above 192
      {false, 192, 45, 768, 192},                                // exactly a quarter: not above
      {false, 193, 45, 768, 0},                                  // moved to -127, kept at 0
      {false, 200, 45, 768, 0},     {false, -50, 45, 768, -50},  // not moved, not clamped
      {false, 5000, 45, 768, 4680},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TopAfterToggle(c.going_small, c.top, c.height, c.screen), c.expected)
        << c.going_small << ' ' << c.top << ' ' << c.screen;
}

TEST(DisplayPlacement, AStartPlaceOffTheScreensIsBroughtBackTheLeastDistance) {
  const std::vector<ScreenArea> one{{0, 0, 1024, 768}};
  const std::vector<ScreenArea> two{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};
  const struct {
    const char* name;
    ScreenArea window;
    int band;
    std::vector<ScreenArea> screens;
    int left, top;
  } cases[] = {
      {"seen as stored", {100, 200, 583, 390}, 22, one, 100, 200},
      {"title band seen, bottom off", {100, 700, 583, 390}, 22, one, 100, 700},
      {"far right", {99999, 100, 583, 390}, 22, one, 441, 100},
      {"band above the top", {10, -5, 583, 390}, 22, one, 10, 0},
      {"strip far above", {10, -3000, 583, 45}, 45, one, 10, 0},
      {"strip half below", {10, 750, 583, 45}, 45, one, 10, 723},
      {"on the second screen", {1500, 900, 583, 45}, 45, two, 1500, 900},
      {"across both screens", {800, 10, 583, 390}, 22, two, 800, 10},
      {"below the first, nearest the second", {1100, 1500, 583, 45}, 45, two, 1100, 979},
      {"larger than the screen", {-50, -50, 2000, 390}, 22, one, 0, 0},
  };
  for (const auto& c : cases) {
    // StartPlace keeps a place whose band (22 for the title band of the big layout, 45 for the
    // strip) lies on a screen. Otherwise it moves the window the least distance onto the nearest
    // screen. For example, 99999 on a 1024-wide screen gives 1024 − 583 = 441, and a strip at 750
    // on a 768 screen gives 768 − 45 = 723.
    ScreenArea placed = StartPlace(c.window, c.band, c.screens);
    EXPECT_EQ(placed.left, c.left) << c.name;
    EXPECT_EQ(placed.top, c.top) << c.name;
  }
}

TEST_F(MainWindowTest, ToggleMovesTheRealWindow) {
  ASSERT_EQ(ScreenHeight(), 800);  // the offscreen platform's screen
  PutFile(File("scard.prf"), Prefs(30, 500, "big", "onbottom"));
  MainWindow* form = Start();
  // 500 + 390 = 890 is greater than 0.66 × 800 = 528.
  Find(Main::ToggleDisplayItem)->trigger();  // moved to 820, kept at 700
  EXPECT_EQ(form->OuterGeometry(), QRect(30, 700, 583, 45));
  EXPECT_FALSE(form->State().BigDisplay);
  Click(Find(Main::DisplayButton));
  // Going big from 700, greater than a quarter of 800, moves up 320 to 380.
  EXPECT_EQ(form->OuterGeometry(), QRect(30, 380, 583, 390));
  EXPECT_TRUE(form->State().BigDisplay);
}

TEST_F(MainWindowTest, DisplayIconsRestyleTheWindow) {
  PutFile(File("scard.prf"), Prefs(10, 20, "big", "ontop"));
  MainWindow* form = Start();
  // The small-display icon changes the layout and drops the frame, and the window still stays on
  // top.
  Click(Find(Main::SmallDisplayIcon));
  EXPECT_FALSE(form->Framed());
  EXPECT_TRUE(form->StaysOnTop());
  // The big-display icon restores the frame and the title, keeps the on-top stacking and its check
  // mark, and leaves the window shown at its stored place. 20 is not greater than a quarter of the
  // screen, so the window does not move.
  Click(Find(Main::BigDisplayIcon));
  EXPECT_TRUE(form->Framed());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Rudazodor"));
  EXPECT_TRUE(form->StaysOnTop());
  EXPECT_TRUE(Find(Main::AlwaysOnTopItem)->isChecked());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->OuterGeometry(), QRect(10, 20, 583, 390));
  // A restyle belongs to the one change the icon asked for: "SMALL" and "BIG" afterwards
  // leave the frame off.
  Click(Find(Main::DisplayButton));
  Click(Find(Main::DisplayButton));
  EXPECT_FALSE(form->Framed());
  EXPECT_EQ(form->windowTitle(), QString());
}

TEST_F(MainWindowTest, StackingFollowsThePreferencesAndTheMenu) {
  PutFile(File("scard.prf"), Prefs(40, 50, "big", "ontop"));
  MainWindow* form = Start();
  EXPECT_TRUE(Find(Main::AlwaysOnTopItem)->isChecked());
  EXPECT_TRUE(form->StaysOnTop());
  // The menu item turns the stacking off. The check mark, the window flag and the state all
  // follow.
  Find(Main::AlwaysOnTopItem)->trigger();
  EXPECT_FALSE(form->State().OnTop);
  EXPECT_FALSE(Find(Main::AlwaysOnTopItem)->isChecked());
  EXPECT_FALSE(form->StaysOnTop());
  EXPECT_TRUE(form->isVisible());
  // Changing the stacking keeps the window shown where it was.
  EXPECT_EQ(form->OuterGeometry().topLeft(), QPoint(40, 50));
  Find(Main::AlwaysOnTopItem)->trigger();
  EXPECT_TRUE(form->State().OnTop);
  EXPECT_TRUE(form->StaysOnTop());
}

TEST_F(MainWindowTest, ActivationAppliesStackingOnlyWhenComingFromAnotherOfOurWindows) {
  MainWindow* form = Start();
  QWidget other;
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

  // A check mark set behind the window's back shows whether Launch ran: it brings the mark
  // back in line with the stacking, which is off.
  QAction* on_top = Find(Main::AlwaysOnTopItem);
  // Sets the check mark without changing the stacking, which is off.
  auto mark = [&] { on_top->setChecked(true); };
  auto launched = [&] {
    // Launch ran if the mark has been cleared. The mark is then cleared in both cases, ready for
    // the next step.
    bool ran = !on_top->isChecked();
    on_top->setChecked(false);
    return ran;
  };

  mark();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  // Coming back from another top-level window runs Launch.
  EXPECT_TRUE(launched());

  QDialog box(form);
  box.setModal(true);
  box.show();
  box.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  mark();
  box.close();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  // Coming back from the window's own modal dialog does not run Launch.
  EXPECT_FALSE(launched());
}

TEST_F(MainWindowTest, ButtonsRunTheirCommands) {
  MainWindow* form = Start();
  Click(Find(Main::NewButton));
  EXPECT_EQ(form->Book().EntryCount(), 2);
  // NEW adds entry 2 and makes it current, and the item-number box follows.
  EXPECT_EQ(Find(Main::ItemNumberBox)->text().toStdString(), "2");
  Find(Main::TitleField)->setText(QStringLiteral("second"));
  Click(Find(Main::SaveButton));
  EXPECT_EQ(form->Book().ReadTitle(2), "second");
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted text"));
  Click(Find(Main::PasteButton));
  EXPECT_EQ(form->Book().EntryCount(), 3);
  // PASTE makes a third entry whose title is the clipboard text.
  EXPECT_EQ(form->Book().ReadTitle(3), "pasted text");
  Click(Find(Main::DeleteButton));
  // DEL removes the current third entry and shows entry 2, titled "second".
  EXPECT_EQ(form->Book().EntryCount(), 2);
  EXPECT_EQ(ToBookText(Find(Main::TitleField)->text()), "second");
  // None of these commands shows a box.
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(MainWindowTest, AWindowStoredOffTheScreenStartsOnIt) {
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  PutFile(File("scard.prf"), Prefs(99999, 100, "big", "onbottom"));
  MainWindow* form = Start();
  // The window is brought back flush with the right edge: right() + 1 − 583, which is the width
  // less 583 for a screen that starts at x 0.
  EXPECT_EQ(form->OuterGeometry().topLeft(), QPoint(screen.right() + 1 - 583, 100));
  form_.reset();
  PutFile(File("scard.prf"), Prefs(30, -3000, "small", "onbottom"));
  form = Start();
  // Stored at −3000 in the small layout, the strip is brought down to the top, 0.
  EXPECT_EQ(form->OuterGeometry(), QRect(30, 0, 583, 45));
}

TEST_F(MainWindowTest, ExitClosesAlsoWhenThePreferencesCannotBeWritten) {
  for (int way = 0; way < 2; ++way) {
    NewFolder();
    MainWindow* form = Start();
    ::mkdir(File("scard.prf").c_str(), 0755);  // a folder where the file should be
    boxes_.shown.clear();
    if (way == 0) Click(Find(Main::ExitButton));
    if (way == 1) Find(Main::ExitItem)->trigger();
    EXPECT_FALSE(form->isVisible()) << way;
    // The close completes anyway and shows one error, headed "File access denied". The reason is
    // strerror(EISDIR), because a folder stands where the file should be.
    EXPECT_EQ(boxes_.ErrorHeads(), std::vector<std::string>{"File access denied."}) << way;
    // The second line names the file, its folder and the system's reason.
    EXPECT_EQ(boxes_.Errors().front(),
              "File access denied.\nscard.prf in " + dir_->Path() + ": " + std::strerror(EISDIR))
        << way;
    form_.reset();
  }
}

TEST_F(MainWindowTest, AFolderGoneFailsTheSaveNamingItAndXStillCloses) {
  NewFolder();
  MainWindow* form = Start();
  const std::string moved = dir_->Path() + ".moved";
  // With the folder renamed away, every file call in it fails with ENOENT while the window still
  // holds the old path.
  ASSERT_EQ(std::rename(dir_->Path().c_str(), moved.c_str()), 0);
  auto* title = Find(Main::TitleField);
  title->setText(QStringLiteral("typed"));
  boxes_.shown.clear();
  Click(Find(Main::SaveButton));  // SAV
  ASSERT_EQ(boxes_.Errors().size(), 1u);
  // The second line names the folder and the folder it was in.
  const std::string path = dir_->Path();
  // Split at the last slash, so the error names the folder and its parent: "/x/abc" gives "abc in
  // /x".
  const std::size_t slash = path.rfind('/');
  EXPECT_EQ(boxes_.Errors().front(), std::string(FolderGoneText) + ".\n" + path.substr(slash + 1) +
                                         " in " + path.substr(0, slash) + ": " +
                                         std::strerror(ENOENT));
  // The window stays open, and the typed title is not lost.
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(title->text(), QStringLiteral("typed"));
  // The question about the typed text comes first; given up, X closes the window.
  boxes_.save_answer = SaveAnswer::Discard;
  Click(Find(Main::ExitButton));
  // With Discard, X closes the window although no save can succeed.
  EXPECT_FALSE(form->isVisible());
  form_.reset();
  ASSERT_EQ(std::rename(moved.c_str(), dir_->Path().c_str()), 0);
}

// Closing with X, its 1st, 2nd, ... file operation failing once or from then on: the
// window closes, the error shown is the failure's own, and scard.prf is the old file or
// the new one, never anything between.
TEST_F(MainWindowTest, ClosingThroughEveryFailingFileOperation) {
  const int errors[] = {ENOSPC, EIO, EACCES, EMFILE};
  int cases = 0;
  for (int error : errors) {
    for (bool from_then_on : {false, true}) {
      // nth counts the file calls made during the close. The loop ends at the first nth that the
      // close never reaches, because Hit then reports that no failure was made.
      for (int nth = 1;; ++nth) {
        NewFolder();
        PutFile(File("scard.prf"), Prefs(5, 6, "big", "onbottom"));
        std::string old = FileBytes(File("scard.prf"));
        MainWindow* form = Start();
        // Moves the window so the new preferences differ from the old ones: a new file starts with
        // position 40, 50.
        form->MoveTo(40, 50);
        boxes_.shown.clear();
        bool hit;
        // Fails the nth file call with error, either once or on every call from then on.
        files_.FailAnyCall(nth, error, from_then_on);
        Click(Find(Main::ExitButton));
        hit = files_.Hit();
        files_.Reset();
        std::string what = "call " + std::to_string(nth) + ", errno " + std::to_string(error) +
                           (from_then_on ? " from then on" : " once");
        EXPECT_FALSE(form->isVisible()) << what;
        std::string now = FileBytes(File("scard.prf"));
        // rfind at position 0 is a prefix test: it is true only when the file begins with the new
        // preferences.
        bool is_new = now.rfind(Prefs(40, 50, "big", "onbottom"), 0) == 0;
        EXPECT_TRUE(now == old || is_new) << what;
        // A box need not appear. When one does, its heading is the text for the injected errno.
        if (!boxes_.ErrorHeads().empty()) {
          EXPECT_EQ(boxes_.ErrorHeads().front(), ErrorBoxText(IoErrorText(CodeFromErrno(error))))
              << what;
        }
        form_.reset();
        if (!hit) break;
        ++cases;
      }
    }
  }
  // Prints the number of failing cases run, so the log shows the sweep covered calls.
  std::cout << "closing sweep: " << cases << " cases\n";
}

TEST_F(MainWindowTest, NewAndPasteInTheSmallLayoutGoBig) {
  PutFile(File("scard.prf"), Prefs(0, 600, "small", "onbottom"));
  MainWindow* form = Start();
  Click(Find(Main::NewButton));  // 600 is below a quarter of the screen: moved up
  EXPECT_TRUE(form->State().BigDisplay);
  // 600 is greater than a quarter of 800, so the window moves up 320 to 280.
  EXPECT_EQ(form->OuterGeometry(), QRect(0, 280, 583, 390));

  Click(Find(Main::DisplayButton));
  // Going small from 280: 280 + 390 = 670 is greater than 528, so the window moves down 320 to
  // 600, within the 700 limit.
  EXPECT_EQ(form->Top(), 600);
  QGuiApplication::clipboard()->setText(QStringLiteral("x"));
  Click(Find(Main::PasteButton));  // big again, without moving
  EXPECT_TRUE(form->State().BigDisplay);
  EXPECT_EQ(form->OuterGeometry(), QRect(0, 600, 583, 390));
}

TEST_F(MainWindowTest, EveryWayOfClosingWritesThePreferences) {
  for (int way = 0; way < 3; ++way) {
    NewFolder();
    MainWindow* form = Start();
    // −8 lies above the screen's top; the preferences keep the position as it is, even when
    // negative.
    form->MoveTo(70 + way, -8);
    if (way == 0) Click(Find(Main::ExitButton));
    if (way == 1) Find(Main::ExitItem)->trigger();
    if (way == 2) form->close();
    EXPECT_FALSE(form->isVisible()) << way;
    // Only the XPOS and YPOS lines are compared.
    std::string expected = "XPOS      ; " + std::to_string(70 + way) + "\r\nYPOS      ; -8\r\n";
    EXPECT_EQ(FileBytes(File("scard.prf")).substr(0, expected.size()), expected) << way;
    form_.reset();
  }
}

TEST_F(MainWindowTest, MinimizeButtonMinimizes) {
  MainWindow* form = Start();
  Click(Find(Main::MinimizeButton));
  EXPECT_TRUE(form->isMinimized());
}

TEST_F(MainWindowTest, PressOnTheFreeBackgroundOnlyGrabsTheWindow) {
  Start();
  // (10, 100) is below the strip and left of both fields.
  EXPECT_TRUE(Find(Main::Background)->IsFreeSpot(QPoint(10, 100)));
  EXPECT_FALSE(Find(Main::Background)->IsFreeSpot(QPoint(10, 10)));    // the strip
  EXPECT_FALSE(Find(Main::Background)->IsFreeSpot(QPoint(300, 200)));  // the contents field
  EXPECT_FALSE(Find(Main::Background)->IsFreeSpot(QPoint(60, 70)));    // the title field
  Click(Find(Main::DisplayButton));                                    // the small layout
  EXPECT_TRUE(Find(Main::Background)->IsFreeSpot(QPoint(200, 5)));     // the band above the strip
  EXPECT_FALSE(Find(Main::Background)->IsFreeSpot(QPoint(200, 20)));
}

TEST_F(MainWindowTest, PickingFromTheListShowsTheEntry) {
  PutFile(File("scard.txt"), TwoEntries);
  MainWindow* form = Start();
  Find(Main::EntryList)->setFocus();
  // Down on the closed list picks entry 2. It shows the entry, puts its body "2" on the clipboard
  // and moves the focus to the title.
  QTest::keyClick(Find(Main::EntryList), Qt::Key_Down);
  EXPECT_EQ(form->Book().CurrentEntry(), 2);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("2"));
  EXPECT_TRUE(Find(Main::TitleField)->hasFocus());
  // Enter in the title moves the focus on to the contents field.
  QTest::keyClick(Find(Main::TitleField), Qt::Key_Return);
  EXPECT_TRUE(Find(Main::ContentsField)->hasFocus());
}

TEST_F(MainWindowTest, FailedStartUpKeepsTheDesignAndWritesNoEntry) {
  PutFile(File("scard.txt"), "-- Project Environment Data --\r\nprecious\r\n");
  std::string before = FileBytes(File("scard.txt"));
  {
    // The first open made during Make's start-up fails, so the book stays unopened and start-up
    // stays pending.
    files_.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
    Make();
    files_.Reset();
  }
  EXPECT_EQ(boxes_.ErrorHeads(), std::vector<std::string>{"File access denied."});
  MainWindow* form = form_.get();
  EXPECT_TRUE(form->State().StartupPending);
  // The window keeps the designed place, big size, frame and title.
  EXPECT_EQ(form->OuterGeometry(), QRect(244, 247, 583, 390));
  EXPECT_TRUE(form->Framed());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Rudazodor"));
  EXPECT_EQ(Find(Main::DisplayButton)->text(), QStringLiteral("BIG"));
  EXPECT_FALSE(Find(Main::BigDisplayIcon)->isHidden());
  EXPECT_FALSE(Find(Main::SmallDisplayIcon)->isHidden());
  EXPECT_EQ(Find(Main::Strip)->childAt(520, 8),
            Find(Main::BigDisplayIcon));  // the big-display icon on top
  // Nothing shows a control's own name as its text.
  EXPECT_EQ(Find(Main::TitleField)->text(), QString());
  EXPECT_EQ(Find(Main::ContentsField)->toPlainText(), QString());
  EXPECT_EQ(Find(Main::EntryList)->currentText(), QString());
  EXPECT_EQ(Find(Main::ItemNumberBox)->text(), QString());

  form->show();
  Click(Find(Main::NewButton));
  Click(Find(Main::PasteButton));
  Find(Main::TitleField)->setFocus();
  QTest::keyClick(Find(Main::TitleField), Qt::Key_Return);
  // NEW, PASTE and Enter in the title each show the book-not-open notice, three in all. scard.txt
  // keeps its bytes, so none of them wrote an entry.
  EXPECT_EQ(boxes_.Messages(), std::vector<std::string>(3, BookNotOpenText));
  EXPECT_EQ(FileBytes(File("scard.txt")), before);
}

TEST_F(MainWindowTest, EnterSavesInBothFields) {
  MainWindow* form = Start();
  FocusAndActivate(Find(Main::TitleField));
  Find(Main::TitleField)->setText(QStringLiteral("typed title"));
  QTest::keyClick(Find(Main::TitleField), Qt::Key_Return);
  EXPECT_EQ(form->Book().ReadTitle(1), "typed title");
  EXPECT_TRUE(Find(Main::ContentsField)->hasFocus());
  EXPECT_EQ(Find(Main::ContentsField)->BookText(),
            "b");  // no line break in the contents field

  Find(Main::ContentsField)->moveCursor(QTextCursor::End);
  QTest::keyClicks(Find(Main::ContentsField), "23");
  // Enter on the keypad saves as Return does.
  QTest::keyClick(Find(Main::ContentsField), Qt::Key_Enter);
  EXPECT_EQ(form->Book().ReadBody(1), "b23");  // saved as it was before the key
  // The line break goes in after the save, so the field now ends in CRLF in book text.
  EXPECT_EQ(Find(Main::ContentsField)->BookText(), "b23\r\n");
  EXPECT_TRUE(Find(Main::ContentsField)->hasFocus());

  QTest::keyClick(Find(Main::ContentsField), Qt::Key_A);
  EXPECT_EQ(form->Book().ReadBody(1), "b23");  // other keys do not save
}

TEST_F(MainWindowTest, EnterWhoseSaveFailsShowsTheErrorAndDropsTheKey) {
  Start();
  std::string before = FileBytes(File("scard.txt"));
  for (QWidget* field : {static_cast<QWidget*>(Find(Main::TitleField)),
                         static_cast<QWidget*>(Find(Main::ContentsField))}) {
    field->setFocus();
    // Fails the first open of the save that Enter starts.
    files_.Fail(FaultyFileSystem::Call::Open, 1, EACCES);
    QTest::keyClick(field, Qt::Key_Return);
    files_.Reset();
    // After a failed save the focus stays in the field.
    EXPECT_TRUE(field->hasFocus());
  }
  EXPECT_EQ(boxes_.ErrorHeads(),
            (std::vector<std::string>{"File access denied.", "File access denied."}));
  // The key is dropped: no line break joined the contents, and scard.txt keeps its bytes.
  EXPECT_EQ(Find(Main::ContentsField)->BookText(), "b");
  EXPECT_EQ(FileBytes(File("scard.txt")), before);
}

TEST_F(MainWindowTest, TypingIntoTheEntryListChangesNothing) {
  PutFile(File("scard.txt"), TwoEntries);
  MainWindow* form = Start();
  Find(Main::EntryList)->setFocus();
  Find(Main::EntryList)->lineEdit()->selectAll();
  // Typed text that matches no title leaves the current entry and its fields as they were, and
  // shows no box.
  QTest::keyClicks(Find(Main::EntryList)->lineEdit(), "zz");  // matches nothing
  EXPECT_EQ(form->Book().CurrentEntry(), 1);
  EXPECT_EQ(ToBookText(Find(Main::TitleField)->text()), "one");
  EXPECT_EQ(ToBookText(Find(Main::EntryList)->currentText()), "zz");
  // −1: the list's text is not one of its items.
  EXPECT_EQ(Find(Main::EntryList)->ItemIndex(), -1);
  EXPECT_TRUE(boxes_.shown.empty());
  QTest::keyClick(Find(Main::EntryList)->lineEdit(), Qt::Key_Return);
  // Return neither adds the typed text as an item nor picks one.
  EXPECT_EQ(Find(Main::EntryList)->count(), 2);  // nothing inserted, nothing picked
  EXPECT_EQ(form->Book().CurrentEntry(), 1);
  EXPECT_EQ(ToBookText(Find(Main::TitleField)->text()), "one");

  Click(Find(Main::SaveButton));  // the list shows the saved entry again
  EXPECT_EQ(ToBookText(Find(Main::EntryList)->currentText()), "one");
  EXPECT_EQ(Find(Main::EntryList)->ItemIndex(), 0);
}

TEST_F(MainWindowTest, AccentedTextSurvivesWidgetsAndBothFiles) {
  {
    Start();
    Find(Main::TitleField)->setText(QString::fromUtf8("Café €"));
    Find(Main::ContentsField)->setPlainText(QString::fromUtf8("naïve “quotes” — ok\nÅngström"));
    Click(Find(Main::SaveButton));
    // Each of these letters is written to scard.txt as a single byte, not as UTF-8, and each line
    // break as CRLF.
    EXPECT_NE(FileBytes(File("scard.txt"))
                  .find("title    =Caf\xe9 \x80\r\nbody     =na\xefve \x93quotes\x94 \x97 "
                        "ok\r\n\xc5ngstr\xf6m"),
              std::string::npos);
    // The window is closed so that the next Start reads both files again.
    form_.reset();
  }
  Start();
  EXPECT_EQ(Find(Main::TitleField)->text(), QString::fromUtf8("Café €"));
  EXPECT_EQ(Find(Main::ContentsField)->toPlainText(),
            QString::fromUtf8("naïve “quotes” — ok\nÅngström"));
  EXPECT_EQ(Find(Main::EntryList)->itemText(0), QString::fromUtf8("Café €"));
}

TEST_F(MainWindowTest, ListCommandsMatchARefill) {
  PutFile(File("scard.txt"), TwoEntries);
  MainWindow* form = Start();
  auto listed = [&] {
    QStringList items;
    for (int i = 0; i < Find(Main::EntryList)->count(); ++i)
      items << Find(Main::EntryList)->itemText(i);
    // Items joined by "|", then "@", the current index, "@" and the current text.
    return items.join(u'|') + u'@' + QString::number(Find(Main::EntryList)->currentIndex()) + u'@' +
           Find(Main::EntryList)->currentText();
  };
  Find(Main::TitleField)->setText(QStringLiteral("  renamed  "));
  Click(Find(Main::SaveButton));
  // The spaces around the title are trimmed on save, and the list shows the trimmed title.
  EXPECT_EQ(listed(), QStringLiteral("renamed|two@0@renamed"));
  Click(Find(Main::NewButton));
  // NEW adds an empty third item and makes it current.
  EXPECT_EQ(listed(), QStringLiteral("renamed|two|@2@"));
  Find(Main::EntryList)->setFocus();
  // Up from entry 3 picks entry 2, "two".
  QTest::keyClick(Find(Main::EntryList), Qt::Key_Up);
  EXPECT_EQ(form->Book().CurrentEntry(), 2);
  Click(Find(Main::DeleteButton));
  // DEL of "two" leaves "renamed" and the new empty entry, which becomes current at index 1 with
  // an empty title.
  EXPECT_EQ(listed(), QStringLiteral("renamed|@1@"));
  EXPECT_EQ(ToBookText(Find(Main::TitleField)->text()), "");
}

TEST_F(MainWindowTest, TheKeyboardReachesTheMenusAndTheButtons) {
  MainWindow* form = Start();
  // Alt pressed and released alone, and F10, open the menu bar at its first menu.
  for (Qt::Key key : {Qt::Key_Alt, Qt::Key_F10}) {
    Find(Main::TitleField)->setFocus();
    QTest::keyClick(Find(Main::TitleField), key);
    EXPECT_EQ(Find(Main::MenuBar)->activeAction(), Find(Main::FileMenu)->menuAction()) << key;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // An Escape may leave a menu open, so any popup is closed before the second Escape leaves the
    // menu bar.
    if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  }
  // Alt and a menu's letter, then the item's letter: the menus work without a mouse.
  Find(Main::TitleField)->setFocus();
  // Queued to run once the event loop turns, which is after Alt+O has opened the Options menu. It
  // then presses A, the letter of Always On Top.
  QTimer::singleShot(0, [] {
    QWidget* menu = QApplication::activePopupWidget();
    if (menu) QTest::keyClick(menu, Qt::Key_A);
  });
  QTest::keyClick(Find(Main::TitleField), Qt::Key_O, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Find(Main::AlwaysOnTopItem)->isChecked(); }));
  EXPECT_TRUE(form->State().OnTop);

  // Enter on a focused button presses it, as Space does.
  Find(Main::NewButton)->setFocus();
  QTest::keyClick(Find(Main::NewButton), Qt::Key_Return);
  // Return on the focused NEW adds one entry, and Space adds another.
  EXPECT_EQ(form->Book().EntryCount(), 2);
  QTest::keyClick(Find(Main::NewButton), Qt::Key_Space);
  EXPECT_EQ(form->Book().EntryCount(), 3);

  // The small layout has no menu for F10 to open.
  Click(Find(Main::DisplayButton));
  Find(Main::NewButton)->setFocus();
  QTest::keyClick(Find(Main::NewButton), Qt::Key_F10);
  EXPECT_EQ(Find(Main::MenuBar)->activeAction(), nullptr);
}

TEST_F(MainWindowTest, TypingFindsAnEntryAndAChoicePicksItOnce) {
  PutFile(File("scard.txt"), TextFileOf({{"Postal address", "street"},
                                         {"Meeting reply", "thanks"},
                                         {"Signature", "regards"},
                                         {"Reply to all", "all"}}));
  MainWindow* form = Start();
  // A choice is one pick, so the entry is shown and offered on the clipboard once.
  auto* list = Find(Main::EntryList);
  QSignalSpy picks(list, &DropDownList::picked);
  QSignalSpy offers(QGuiApplication::clipboard(), &QClipboard::dataChanged);
  QLineEdit* field = list->lineEdit();
  list->setFocus();
  field->selectAll();
  // The match ignores case and finds REP anywhere in a title: "Meeting reply" and "Reply to all",
  // in list order.
  QTest::keyClicks(field, "REP");
  QAbstractItemView* popup = list->MatchPopup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
  QStringList shown;
  for (int row = 0; row < popup->model()->rowCount(); ++row)
    shown << popup->model()->index(row, 0).data().toString();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Meeting reply"), QStringLiteral("Reply to all")}));
  EXPECT_EQ(form->Book().CurrentEntry(), 1);  // typing alone picks nothing
  EXPECT_EQ(ToBookText(Find(Main::TitleField)->text()), "Postal address");
  EXPECT_EQ(picks.count(), 0);
  EXPECT_EQ(offers.count(), 0);

  // Two Down presses reach the second match, "Reply to all", which is entry 4.
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(form->Book().CurrentEntry(), 4);
  EXPECT_EQ(Find(Main::ItemNumberBox)->text(), QStringLiteral("4"));
  EXPECT_EQ(Find(Main::TitleField)->text(), QStringLiteral("Reply to all"));
  EXPECT_EQ(list->currentText(), QStringLiteral("Reply to all"));
  EXPECT_EQ(list->ItemIndex(), 3);
  // The pick offers the entry's body, "all", on the clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("all"));
  EXPECT_EQ(picks.count(), 1);
  EXPECT_EQ(offers.count(), 1);
  EXPECT_TRUE(Find(Main::TitleField)->hasFocus());

  // With the mouse.
  list->setFocus();
  field->selectAll();
  QTest::keyClicks(field, "sig");
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
  picks.clear();
  offers.clear();
  QRect first = popup->visualRect(popup->model()->index(0, 0));
  // Clicks the only match for "sig", "Signature", which is entry 3.
  QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, first.center());
  EXPECT_EQ(form->Book().CurrentEntry(), 3);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("regards"));
  EXPECT_EQ(picks.count(), 1);
  EXPECT_EQ(offers.count(), 1);
}

// A pick from the list itself, by each of the ways a user has: the entry is read and shown
// once, and its body offered on the clipboard once.
TEST_F(MainWindowTest, APickFromTheListShowsTheEntryOnceAndOffersItOnce) {
  PutFile(File("scard.txt"), TextFileOf({{"one", "1"}, {"two", "2"}, {"three", "3"}}));
  MainWindow* form = Start();
  auto* list = Find(Main::EntryList);
  QSignalSpy picks(list, &DropDownList::picked);
  QSignalSpy offers(QGuiApplication::clipboard(), &QClipboard::dataChanged);
  // Waits for the entry, then checks that the clipboard holds its body and that exactly one pick
  // and one clipboard change happened. It then clears both counts for the next way.
  auto expect_one_pick_of = [&](int entry, const char* body, const char* how) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Book().CurrentEntry() == entry; })) << how;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(body)) << how;
    EXPECT_EQ(picks.count(), 1) << how;
    EXPECT_EQ(offers.count(), 1) << how;
    picks.clear();
    offers.clear();
  };

  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  expect_one_pick_of(2, "2", "arrow key on the closed list");

  list->showPopup();
  QAbstractItemView* items = list->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(items->window()));
  QTest::keyClick(items, Qt::Key_Down);
  QTest::keyClick(items, Qt::Key_Return);
  expect_one_pick_of(3, "3", "arrow key and Enter in the open list");

  list->showPopup();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(items->window()));
  QRect first = items->visualRect(items->model()->index(0, 0));
  QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, first.center());
  expect_one_pick_of(1, "1", "click in the open list");
}

TEST_F(MainWindowTest, OpenedListShowsTheLongestTitleInFull) {
  std::string longest(70, 'W');  // wider than the list, narrower than the screen
  PutFile(File("scard.txt"), TextFileOf({{"short", "1"}, {longest, "2"}}));
  Start();
  Find(Main::EntryList)->showPopup();
  QWidget* list = Find(Main::EntryList)->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  int needed = list->fontMetrics().horizontalAdvance(QString::fromStdString(longest));
  // The open list is at least as wide as the longest title and as the closed list, and it stays on
  // the screen.
  EXPECT_GE(list->window()->width(), needed);
  EXPECT_GE(list->window()->width(), Find(Main::EntryList)->width());
  EXPECT_TRUE(
      QGuiApplication::primaryScreen()->availableGeometry().contains(list->window()->geometry()));
  Find(Main::EntryList)->hidePopup();
}

TEST_F(MainWindowTest, ASaveKeepsEveryLetterAndAsksBeforeStoringControlCharacters) {
  MainWindow* form = Start();
  const struct {
    const char *title, *contents;
    std::vector<std::string> questions;
    const char *stored_title, *stored_contents;
  } cases[] = {
      {"Gr\u00fc\u00dfe", "caf\u00e9 \u20ac", {}, "Gr\u00fc\u00dfe", "caf\u00e9 \u20ac"},
      {"\u041f\u0440\u0438 \u0142\u0105cz\u0119",
       "ok \U0001F600 \u65e5\u672c",
       {},
       "\u041f\u0440\u0438 \u0142\u0105cz\u0119",
       "ok \U0001F600 \u65e5\u672c"},
      {"a\x01",
       "b\x7f\u0085\tc",
       {"3 characters cannot be stored in Snipcard's files and would be saved as '?'."},
       "a?",
       "b??\tc"},
      {"a", "", {}, "a", ""},
  };
  for (const auto& c : cases) {
    boxes_.shown.clear();
    boxes_.questions.clear();
    Find(Main::TitleField)->setText(QString::fromUtf8(c.title));
    Find(Main::ContentsField)->setPlainText(QString::fromUtf8(c.contents));
    Click(Find(Main::SaveButton));
    EXPECT_EQ(boxes_.questions, c.questions) << c.title;
    EXPECT_TRUE(boxes_.Messages().empty()) << c.title;
    EXPECT_EQ(Find(Main::TitleField)->text(), QString::fromUtf8(c.stored_title)) << c.title;
    EXPECT_EQ(Find(Main::ContentsField)->toPlainText(), QString::fromUtf8(c.stored_contents))
        << c.title;
    EXPECT_EQ(Find(Main::EntryList)->currentText(), QString::fromUtf8(c.stored_title)) << c.title;
    EXPECT_EQ(form->Book().ReadTitle(1), c.stored_title) << c.title;
  }

  // Cancelled, nothing is stored and the fields keep what was typed.
  boxes_.questions.clear();
  // Refusing the question cancels the save.
  boxes_.confirm_save = false;
  std::string before = FileBytes(File("scard.txt"));
  Find(Main::ContentsField)->setPlainText(QString::fromUtf8("\x02x"));
  Click(Find(Main::SaveButton));
  EXPECT_EQ(boxes_.questions, std::vector<std::string>{UnstorableQuestionText(1)});
  EXPECT_EQ(FileBytes(File("scard.txt")), before);
  EXPECT_EQ(Find(Main::ContentsField)->toPlainText(), QString::fromUtf8("\x02x"));

  // Enter in the contents field: the question before the save, the line break where the
  // cursor was.
  boxes_.questions.clear();
  boxes_.confirm_save = true;
  Find(Main::ContentsField)->setFocus();
  Find(Main::ContentsField)->moveCursor(QTextCursor::End);
  // \x02x is still in the field, so the question comes again. Confirmed, "?x" is stored, and the
  // line break is then added at the end.
  QTest::keyClick(Find(Main::ContentsField), Qt::Key_Return);
  EXPECT_EQ(boxes_.questions, std::vector<std::string>{UnstorableQuestionText(1)});
  EXPECT_EQ(form->Book().ReadBody(1), "?x");
  EXPECT_EQ(Find(Main::ContentsField)->toPlainText(), QStringLiteral("?x\n"));

  // A longer body: the paste's notice, and the length written as it was.
  boxes_.shown.clear();
  Find(Main::ContentsField)->setPlainText(QString(1500, u'L'));
  Click(Find(Main::SaveButton));
  EXPECT_EQ(boxes_.Messages(), std::vector<std::string>{ShortenedText});
  // 1500 characters bring the notice, yet the full length 1500 is written to scards.dat.
  EXPECT_NE(FileBytes(File("scards.dat")).find("1500"), std::string::npos);
}

TEST_F(MainWindowTest, TheTitleFieldTakesAtMostEightyCharacters) {
  Start();
  Find(Main::TitleField)->clear();
  Find(Main::TitleField)->setFocus();
  // Whether 90 characters are typed or 100 are pasted, the title keeps only the first 80.
  QTest::keyClicks(Find(Main::TitleField), QString(90, u't'));
  EXPECT_EQ(Find(Main::TitleField)->text(), QString(80, u't'));
  Find(Main::TitleField)->clear();
  QGuiApplication::clipboard()->setText(QString(100, u'p'));
  Find(Main::TitleField)->paste();
  EXPECT_EQ(Find(Main::TitleField)->text(), QString(80, u'p'));
}

TEST_F(MainWindowTest, TheHelpIconF1AndContentsAskForTheContentsAndAboutForItsWindow) {
  MainWindow* form = Start();
  QSignalSpy help(form, &MainWindow::helpRequested);
  QSignalSpy about(form, &MainWindow::aboutRequested);
  // Each way must give exactly one request, carrying HelpTopic::Contents. The spy is then emptied
  // for the next way.
  auto asked_for_contents = [&](const std::string& how) {
    EXPECT_EQ(help.count(), 1) << how;
    if (help.count() == 1) {
      EXPECT_EQ(help.front().front().value<HelpTopic>(), HelpTopic::Contents) << how;
    }
    help.clear();
  };
  Click(Find(Main::HelpIcon));
  asked_for_contents("help icon");
  Find(Main::ContentsItem)->trigger();
  asked_for_contents("Contents");
  // F1 anywhere in the window.
  for (QWidget* w : std::initializer_list<QWidget*>{
           Find(Main::ContentsField), Find(Main::PasteButton), Find(Main::EntryList)}) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_F1);
    asked_for_contents("F1 in " + w->objectName().toStdString());
  }
  // F1 while a menu is open.
  auto* options = Find(Main::OptionsMenu);
  // Opens the menu at a point inside the window, so it has the keyboard when F1 is pressed.
  options->popup(form->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
  QTest::keyClick(options, Qt::Key_F1);
  asked_for_contents("F1 in an open menu");
  options->close();
  // The strip keeps its help icon, and F1 with it.
  Click(Find(Main::DisplayButton));
  Find(Main::NewButton)->setFocus();
  QTest::keyClick(Find(Main::NewButton), Qt::Key_F1);
  asked_for_contents("F1 in the small layout");
  // The big-display icon brings back the big layout with its menu bar before About is triggered.
  Click(Find(Main::BigDisplayIcon));
  Find(Main::AboutItem)->trigger();
  EXPECT_EQ(about.count(), 1);
  // About gives only its own signal and no help request.
  EXPECT_EQ(help.count(), 0);
}
