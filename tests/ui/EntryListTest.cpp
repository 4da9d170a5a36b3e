// The entry list and its search follow each command item by item; what they show must be
// what a list built from the book at once shows.
#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MainWindowFixture.h"
#include "Typing.h"
#include "support/EntryText.h"
#include "ui/DropDownList.h"
#include "ui/EditField.h"
#include "ui/MemoField.h"

namespace {

class EntryListTest : public MainWindowTest {
 protected:
  // The titles in the list's own order.
  static QStringList Items(const DropDownList& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) items << list.itemText(i);
    return items;
  }
  // The rows the search shows for typed, with the entry each stands for.
  static QStringList Matches(DropDownList& list, const QString& typed) {
    // Focus first, so the keys go to this list's field.
    list.setFocus();
    list.lineEdit()->selectAll();
    QTest::keyClicks(list.lineEdit(), typed);
    QStringList rows;
    QAbstractItemView* popup = list.MatchPopup();
    // Waits at most 1000 ms; a popup that never opens gives an empty list, so the comparison still
    // fails visibly instead of hanging.
    if (!QTest::qWaitFor([&] { return popup->isVisible(); }, 1000)) return rows;
    for (int row = 0; row < popup->model()->rowCount(); ++row)
      rows << popup->model()->index(row, 0).data().toString();
    // Esc closes the popup so that the next search or command starts from a closed list.
    QTest::keyClick(popup, Qt::Key_Escape);
    return rows;
  }
};

TEST_F(EntryListTest, AfterEveryCommandTheListAndItsSearchAreThoseOfTheBookReadAnew) {
  // The literal is split because a hex escape takes every hex digit after it, and "e" would have
  // joined it.
  PutFile(File("scard.txt"), TextFileOf({{"Signature", "Best regards, Ann"},
                                         {"Address", "12 Main Street"},
                                         {"Reply", "Thanks, see you soon"},
                                         {"Stra\xdf"
                                          "e",
                                          "M\xfcller regards"}}));
  MainWindow* form = Start();
  auto* list = Find(Main::EntryList);
  auto* title = Find(Main::TitleField);
  auto* contents = Find(Main::ContentsField);
  const QStringList searches = {QStringLiteral("regards"), QStringLiteral("strasse"),
                                QStringLiteral("muller"),  QStringLiteral("see"),
                                QStringLiteral("soup"),    QStringLiteral("e")};
  // Each search once before the commands, so that each command meets texts already folded.
  for (const QString& typed : searches) Matches(*list, typed);

  // A pick with the arrow keys, from the item the list shows.
  auto pick = [&](int index) {
    list->setFocus();
    const int from = list->currentIndex();
    // One arrow key per step from the list's current index towards index, down or up.
    for (int i = from; i != index; i += index > from ? 1 : -1)
      QTest::keyClick(list, index > from ? Qt::Key_Down : Qt::Key_Up);
    // The book counts entries from 1, the list from 0; an ASSERT here leaves only the lambda, not
    // the test.
    ASSERT_EQ(form->Book().CurrentEntry(), index + 1);
  };
  // The commands run in order on the same window, each on the state the last one left: the deletes
  // are followed by their undos.
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"SAV of a title",
       [&] {
         pick(1);
         title->setText(QStringLiteral("Soup of the day"));
         Click(Find(Main::SaveButton));
       }},
      {"SAV of a body alone",
       [&] {
         pick(2);
         contents->setPlainText(QStringLiteral("no longer the same"));
         Click(Find(Main::SaveButton));
       }},
      {"NEW", [&] { Click(Find(Main::NewButton)); }},
      {"SAV of the new entry",
       [&] {
         title->setText(QStringLiteral("Regards"));
         contents->setPlainText(QStringLiteral("kind regards"));
         Click(Find(Main::SaveButton));
       }},
      {"PASTE",
       [&] {
         QGuiApplication::clipboard()->setText(QStringLiteral("Pasted\nsee below"));
         Click(Find(Main::PasteButton));
       }},
      {"DEL of the first",
       [&] {
         pick(0);
         Click(Find(Main::DeleteButton));
       }},
      {"Undo Delete", [&] { Find(Main::UndoDeleteItem)->trigger(); }},
      {"DEL of one inside",
       [&] {
         pick(2);
         Click(Find(Main::DeleteButton));
       }},
      {"Undo Delete inside", [&] { Find(Main::UndoDeleteItem)->trigger(); }},
  };
  for (const auto& [what, command] : commands) {
    SCOPED_TRACE(what);
    command();
    // A command that showed any box would make the comparison below meaningless.
    ASSERT_TRUE(boxes_.shown.empty());
    // A second window over the same data folder reads the book from the files, giving the list as
    // if built at once.
    MainWindow fresh(DataFolder(dir_->Path(), files_), boxes_);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    auto* again = FindIn(fresh, Main::EntryList);
    EXPECT_EQ(Items(*list), Items(*again));
    // The list's choice follows the book's current entry, one lower.
    EXPECT_EQ(list->ItemIndex(), form->Book().CurrentEntry() - 1);
    for (const QString& typed : searches)
      EXPECT_EQ(Matches(*list, typed), Matches(*again, typed)) << typed.toStdString();
    // The fresh window took activation; the original must have it back before the next command's
    // keys.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  }
}

// Esc takes back what was typed: the field shows the title of the entry shown again, however
// the search stood (matches open, one of them highlighted, nothing matching, closed).
// Nothing matching says so in the open list, and neither Enter nor the arrow keys nor a click
// there change anything the user sees or the clipboard.
TEST_F(EntryListTest, EscRestoresTheShownTitleAndNoMatchSaysSoAndPicksNothing) {
  PutFile(File("scard.txt"), TextFileOf({{"Postal address", "12 Main Street"},
                                         {"Signature", "Best regards"},
                                         {"Closing", "bye"}}));
  MainWindow* form = Start();
  auto* list = Find(Main::EntryList);
  auto* title = Find(Main::TitleField);
  auto* contents = Find(Main::ContentsField);
  QLineEdit* field = list->lineEdit();
  QAbstractItemView* popup = list->MatchPopup();
  list->setFocus();
  // Down from the first entry makes "Signature", entry 2, the one shown.
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(form->Book().CurrentEntry(), 2);
  // A known clipboard text shows whether anything later copies to it.
  QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
  auto type = [&](const QString& typed) {
    list->setFocus();
    field->selectAll();
    TypeText(field, typed);
  };
  auto unchanged = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(form->Book().CurrentEntry(), 2);
    EXPECT_EQ(title->text(), QStringLiteral("Signature"));
    EXPECT_EQ(contents->toPlainText(), QStringLiteral("Best regards"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("from another program"));
    EXPECT_TRUE(boxes_.shown.empty());
  };

  // Each sets up one state of the search that Esc must undo.
  const std::vector<std::pair<const char*, std::function<void()>>> searches = {
      {"matches open", [&] { type(QStringLiteral("o")); }},
      {"a match highlighted",
       [&] {
         // "o" matches "Postal address" and "Closing"; Down highlights the first, whose title the
         // field then shows.
         type(QStringLiteral("o"));
         ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
         QTest::keyClick(popup, Qt::Key_Down);
         ASSERT_EQ(field->text(), QStringLiteral("Postal address"));
       }},
      {"nothing matching", [&] { type(QStringLiteral("zzz")); }},
      {"typed away to nothing",
       [&] {
         type(QStringLiteral("c"));
         // Backspace goes to the popup while it is open, otherwise to the field.
         QTest::keyClick(popup->isVisible() ? static_cast<QWidget*>(popup) : field,
                         Qt::Key_Backspace);
         ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
         ASSERT_EQ(field->text(), QString());
       }},
  };
  for (const auto& [how, search] : searches) {
    SCOPED_TRACE(how);
    search();
    // Esc is sent to whichever widget has the keyboard in that state.
    QTest::keyClick(popup->isVisible() ? static_cast<QWidget*>(popup) : field, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
    EXPECT_EQ(field->text(), QStringLiteral("Signature"));
    EXPECT_EQ(list->ItemIndex(), 1);
    unchanged("Esc");
  }

  type(QStringLiteral("Zzä"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
  ASSERT_EQ(popup->model()->rowCount(), 1);
  const QModelIndex row = popup->model()->index(0, 0);
  EXPECT_EQ(row.data().toString(), QString::fromUtf8("No entry contains “Zzä”"));
  // The row that says nothing matched cannot be selected.
  EXPECT_FALSE(row.flags() & Qt::ItemIsSelectable);
  // Return is sent again after the arrows, in case they moved onto the row.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}) {
    QTest::keyClick(popup, key);
    EXPECT_TRUE(popup->isVisible()) << key;
    EXPECT_EQ(field->text(), QStringLiteral("Zzä")) << key;
    unchanged("a key in the list that matched nothing");
  }
  QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(row).center());
  EXPECT_EQ(field->text(), QStringLiteral("Zzä"));
  unchanged("a click on the row that says so");
  // A match again once the text finds one, and Enter picks it.
  type(QStringLiteral("clo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
  EXPECT_EQ(popup->model()->index(0, 0).data().toString(), QStringLiteral("Closing"));
  QTest::keyClick(popup, Qt::Key_Return);
  // Enter on the single match picks entry 3.
  EXPECT_EQ(form->Book().CurrentEntry(), 3);
  // Picking an entry from the search puts its contents on the clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bye"));
}

}  // namespace
