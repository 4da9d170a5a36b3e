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
#include "support/EntryText.h"
#include "ui/DropDownList.h"
#include "ui/EditField.h"
#include "ui/MemoField.h"

namespace {

class EntryListTest : public MainWindowTest {
 protected:
  static QStringList Items(const DropDownList& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) items << list.itemText(i);
    return items;
  }
  // The rows the search shows for typed, with the entry each stands for.
  static QStringList Matches(DropDownList& list, const QString& typed) {
    list.setFocus();
    list.lineEdit()->selectAll();
    QTest::keyClicks(list.lineEdit(), typed);
    QStringList rows;
    QAbstractItemView* popup = list.MatchPopup();
    if (!QTest::qWaitFor([&] { return popup->isVisible(); }, 1000)) return rows;
    for (int row = 0; row < popup->model()->rowCount(); ++row)
      rows << popup->model()->index(row, 0).data().toString();
    QTest::keyClick(popup, Qt::Key_Escape);
    return rows;
  }
};

TEST_F(EntryListTest, AfterEveryCommandTheListAndItsSearchAreThoseOfTheBookReadAnew) {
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
    for (int i = from; i != index; i += index > from ? 1 : -1)
      QTest::keyClick(list, index > from ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(form->Book().CurrentEntry(), index + 1);
  };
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
    ASSERT_TRUE(boxes_.shown.empty());
    MainWindow fresh(DataFolder(dir_->Path(), files_), boxes_);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    auto* again = FindIn(fresh, Main::EntryList);
    EXPECT_EQ(Items(*list), Items(*again));
    EXPECT_EQ(list->ItemIndex(), form->Book().CurrentEntry() - 1);
    for (const QString& typed : searches)
      EXPECT_EQ(Matches(*list, typed), Matches(*again, typed)) << typed.toStdString();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  }
}

}  // namespace
