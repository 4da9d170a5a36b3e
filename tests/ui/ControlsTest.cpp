/*
 * Exercises the custom controls on their own, without the main window. It checks the memo field's
 * mapping of every line break to CR LF, the edit field's single-line paste and its limit counted
 * in code points, and that the drop-down list raises picked only for a user's pick, never for the
 * program's changes. Most tests drive the list's popup of matches: wheel turns, the click that
 * focuses the list, Enter and Esc, matching titles before bodies under folded case and marks, the
 * bold span read through DropDownList::MatchedRole, and the one-line excerpt of a body. The
 * anonymous-namespace helpers send wheel events as the window system does and read the popup's
 * rows. The ControlsEntryList fixture shows and focuses a list first so that QTest keys reach it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <vector>

#include "Typing.h"
#include "ui/DropDownList.h"
#include "ui/EditField.h"
#include "ui/MemoField.h"

TEST(Controls, ContentsFieldReadsCrLfWhateverLineEndsWentIn) {
  MemoField memo;
  // LF, a lone CR and CR LF each come back as CR LF, so "a\nb\rc\r\nd" reads as four CR
  // LF-separated lines.
  memo.SetBookText("a\nb\rc\r\nd");
  EXPECT_EQ(memo.BookText(), "a\r\nb\r\nc\r\nd");
  // U+2028 counts as a line break and becomes CR LF, while the no-break space and the non-ASCII
  // letter pass through untouched: only breaks are rewritten.
  memo.setPlainText(QString::fromUtf8("x\u2028y\u00a0z \u0142"));
  EXPECT_EQ(memo.BookText(), "x\r\ny\u00a0z \u0142");
  // Text pasted in reads back the same as the text itself taken the field's way.
  const QString pasted = QString::fromUtf8("a\r\nb\rc\nd\u2029e\u2028f \u20ac \U0001F600");
  memo.clear();
  // insertPlainText goes the way a user's paste does; the paragraph separator U+2029 also becomes
  // CR LF here.
  memo.insertPlainText(pasted);
  EXPECT_EQ(memo.BookText(), "a\r\nb\r\nc\r\nd\r\ne\r\nf \u20ac \U0001F600");
  // The static AsBookText must agree with what the field reads back after the paste.
  EXPECT_EQ(MemoField::AsBookText(pasted), memo.BookText());
}

TEST(Controls, TitleFieldTakesNoLineBreakFromThePaste) {
  EditField edit;
  // Text set by the program keeps its CR LF; only a paste is cut at a break.
  edit.setText(QStringLiteral("set\r\nby the program"));
  EXPECT_EQ(edit.text(), QStringLiteral("set\r\nby the program"));
  edit.setText(QStringLiteral("XY"));
  edit.setCursorPosition(1);
  QGuiApplication::clipboard()->setText(QStringLiteral("first\r\nsecond\nthird"));
  // Only "first", the clipboard text up to its first break, is inserted at position 1, giving
  // "XfirstY" with the cursor at 1 + 5 = 6.
  edit.paste();
  EXPECT_EQ(edit.text(), QStringLiteral("XfirstY"));
  EXPECT_EQ(edit.cursorPosition(), 6);
}

// The title field takes as many characters as an entry's title holds, counted as the book
// counts them: an emoji is one, and none is ever cut in half.
TEST(Controls, TitleFieldTakesEightyCharactersOfAnyKind) {
  // The limit counts code points: 100 thumbs-up (200 UTF-16 units) keep 80, and "łączę " is 6, so
  // 13 repeats plus "łą" make 80. The flag is two regional-indicator code points; after 79 letters
  // only one would fit, and the whole flag is dropped rather than half kept.
  const struct {
    const char* what;
    QString pasted, kept;
  } cases[] = {
      {"letters", QString(100, u'a'), QString(80, u'a')},
      {"emoji", QString::fromUtf8("👍").repeated(100), QString::fromUtf8("👍").repeated(80)},
      {"flags at the end", QString(79, u'a') + QString::fromUtf8("🇵🇱"), QString(79, u'a')},
      {"Polish", QString::fromUtf8("łączę ").repeated(20),
       QString::fromUtf8("łączę ").repeated(13) + QString::fromUtf8("łą")},
  };
  // A fresh field per case, so no earlier paste counts against the limit.
  for (const auto& c : cases) {
    EditField edit;
    edit.SetMaxCharacters(80);
    QGuiApplication::clipboard()->setText(c.pasted);
    edit.paste();
    EXPECT_EQ(edit.text(), c.kept) << c.what;
  }
}

TEST(Controls, EntryListChangesByTheProgramRaiseNoEvent) {
  DropDownList list;
  QSignalSpy picks(&list, &DropDownList::picked);
  list.SetItems({QStringLiteral("one"), QStringLiteral("two")});
  // Items set with no pick leave no current item and an empty field.
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.currentText(), QString());
  list.SetItemIndex(1);
  EXPECT_EQ(list.currentText(), QStringLiteral("two"));
  // Renaming the current item updates the shown text at once.
  list.RenameItem(1, QStringLiteral("deux"));
  EXPECT_EQ(list.currentText(), QStringLiteral("deux"));
  list.addItem(QStringLiteral("three"));
  list.removeItem(0);
  // Removing item 0 moves the current item from index 1 to 0.
  EXPECT_EQ(list.ItemIndex(), 0);
  list.SetItemIndex(5);
  // An index past the end clears the choice rather than clamping to the last item.
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.currentText(), QString());
  list.SetItemIndex(0);
  list.SetItems({});
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.currentText(), QString());
  // None of the program's calls above emitted picked.
  EXPECT_EQ(picks.count(), 0);
}

TEST(Controls, APickEmitsOnePickAndTypingNone) {
  DropDownList list;
  list.SetItems({QStringLiteral("one"), QStringLiteral("two")});
  list.SetItemIndex(0);
  // The spy is made after SetItemIndex(0), so it counts only the key's pick.
  QSignalSpy picks(&list, &DropDownList::picked);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_EQ(list.ItemIndex(), 1);
  ASSERT_EQ(picks.count(), 1);
  // The signal's first argument is the picked index.
  EXPECT_EQ(picks.front().front().toInt(), 1);
  picks.clear();
  QTest::keyClicks(list.lineEdit(), "x");
  EXPECT_EQ(picks.count(), 0);
  // Typing text that names no item drops the choice without emitting picked.
  EXPECT_EQ(list.ItemIndex(), -1);
}

namespace {

// Counts the wheel turns that reach a widget, from itself or passed on by its children.
class WheelCount : public QObject {
 public:
  int turns = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Wheel) ++turns;
    // Returning false lets the event go on; only wheel events delivered to the filtered object
    // itself are counted, i.e. those its children passed up.
    return false;
  }
};

// One notch of the wheel, downwards, over point at of widget, as the window system sends it.
void TurnWheel(QWidget* widget, QPoint at) {
  // A y delta of -120 eighths of a degree is one 15-degree notch downwards.
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // Marked spontaneous, the event is treated as coming from the window system rather than from the
  // program.
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  // notify delivers it through the application, so a wheel event that a widget ignores is passed
  // on to its parents.
  QApplication::instance()->notify(widget, &wheel);
}

QStringList Numbered(int count) {
  QStringList items;
  // Yields "entry 0" to "entry N-1", so index 1 reads "entry 1".
  for (int i = 0; i < count; ++i) items << QStringLiteral("entry %1").arg(i);
  return items;
}

// The rows the popup of matches shows.
QStringList ShownMatches(const DropDownList& list) {
  QStringList shown;
  QAbstractItemModel* rows = list.MatchPopup()->model();
  for (int row = 0; row < rows->rowCount(); ++row) shown << rows->index(row, 0).data().toString();
  return shown;
}

// A shown, focused entry list, and typing into its edit field as a user does.
class ControlsEntryList : public ::testing::Test {
 protected:
  void SetUp() override {
    list_.show();
    list_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list_));
    // ASSERT in SetUp stops the test if the window never becomes active, since keys from QTest
    // would not reach it.
    list_.setFocus();
  }
  // Replaces the field's text by text, key by key.
  void Type(const char* text) {
    // Selecting all first makes the keys replace the previous search instead of appending to it.
    list_.lineEdit()->selectAll();
    TypeText(list_.lineEdit(), QString::fromUtf8(text));
  }
  bool PopupShown() {
    // The popup opens after the keys are processed, so this polls until it is visible or
    // qWaitFor's default timeout passes.
    return QTest::qWaitFor([this] { return list_.MatchPopup()->isVisible(); });
  }

  DropDownList list_;
};

}  // namespace

TEST(Controls, TheWheelPassesOverTheClosedEntryListAndScrollsTheOpenedOne) {
  QWidget window;
  // Parented to window, so wheel events the list ignores can reach the window's filter.
  auto* list = new DropDownList(&window);
  list->SetItems(Numbered(40));
  list->SetItemIndex(1);
  WheelCount reaching_window;
  window.installEventFilter(&reaching_window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy picks(list, &DropDownList::picked);
  TurnWheel(list->lineEdit(), list->lineEdit()->rect().center());
  // Over the arrow as well as over the field: neither turn may change the closed list, and both
  // must pass up to the window, hence turns == 2.
  TurnWheel(list, QPoint(list->width() - 4, list->height() / 2));  // over the arrow
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(list->currentText(), QStringLiteral("entry 1"));
  EXPECT_EQ(picks.count(), 0);
  EXPECT_EQ(reaching_window.turns, 2);

  list->showPopup();
  QAbstractItemView* items = list->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(items->window()));
  // With 40 items the popup needs a scroll bar; its position before the turn is kept to compare
  // against.
  const int top = items->verticalScrollBar()->value();
  TurnWheel(items->viewport(), items->viewport()->rect().center());
  // The open list scrolls rather than passing the turn on, stays open, and picks nothing.
  EXPECT_TRUE(QTest::qWaitFor([&] { return items->verticalScrollBar()->value() > top; }));
  EXPECT_TRUE(items->isVisible());
  EXPECT_EQ(picks.count(), 0);
  list->hidePopup();
}

TEST(Controls, AClickThatFocusesTheEntryListSelectsItsTextAndTheNextPlacesTheCursor) {
  QWidget window;
  auto* before = new QLineEdit(&window);
  auto* list = new DropDownList(&window);
  list->move(0, 40);
  // Placed below the QLineEdit named before so the two do not overlap.
  list->resize(240, list->sizeHint().height());
  list->SetItems({QStringLiteral("Signature"), QStringLiteral("Reply")});
  list->SetItemIndex(0);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QLineEdit* field = list->lineEdit();
  // Within the text, after "Sig".
  QPoint inside;
  // Scans pixel columns until the point lands at cursor position 3, just after "Sig", whatever the
  // font; inside keeps the first column found.
  for (int x = 0; x < field->width() && field->cursorPositionAt(inside) != 3; ++x)
    inside = QPoint(x, field->height() / 2);
  ASSERT_EQ(field->cursorPositionAt(inside), 3);

  // Focus elsewhere, so the next click is the one that focuses the field.
  before->setFocus();
  QTest::mouseClick(field, Qt::LeftButton, {}, inside);
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(field->selectedText(), QStringLiteral("Signature"));
  // The field now has focus, so this click places the cursor at 3 instead of selecting.
  QTest::mouseClick(field, Qt::LeftButton, {}, inside);
  EXPECT_FALSE(field->hasSelectedText());
  EXPECT_EQ(field->cursorPosition(), 3);

  before->setFocus();
  // Focus reached by Tab selects all, just as the focusing click does.
  QTest::keyClick(before, Qt::Key_Tab);
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(field->selectedText(), QStringLiteral("Signature"));
  // A click into the focused field, then typing: the cursor's place takes the keys.
  QTest::mouseClick(field, Qt::LeftButton, {}, inside);
  QTest::keyClicks(field, "x");
  // The second click leaves the cursor at 3, so "x" goes between "Sig" and "nature".
  EXPECT_EQ(field->text(), QStringLiteral("Sigxnature"));
}

TEST_F(ControlsEntryList, EnterInTheMatchesChoosesTheHighlightedOneOrElseTheFirst) {
  list_.SetItems({QStringLiteral("Postal address"), QStringLiteral("Meeting reply"),
                  QStringLiteral("Signature"), QStringLiteral("Reply to all")});
  QSignalSpy picks(&list_, &DropDownList::picked);
  const struct {
    std::vector<Qt::Key> keys;
    int picked;
  } cases[] = {
      {{Qt::Key_Return}, 1},
      {{Qt::Key_Enter}, 1},
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 3},
      {{Qt::Key_Up, Qt::Key_Return}, 3},
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 1},  // past the last: none
  };
  for (const auto& c : cases) {
    // The case's position in the array labels each failure.
    const int how = static_cast<int>(&c - cases);
    // "rep" matches "Meeting reply" and "Reply to all". Enter with nothing highlighted takes the
    // first (index 1); two Downs reach the second (3); Up wraps to the last (3); three Downs go
    // past the last to none, so Enter falls back to the first (1).
    Type("rep");
    ASSERT_TRUE(PopupShown()) << how;
    // Keys go to the popup, which has the keyboard while it is open.
    for (Qt::Key key : c.keys) QTest::keyClick(list_.MatchPopup(), key);
    EXPECT_FALSE(list_.MatchPopup()->isVisible()) << how;
    ASSERT_EQ(picks.count(), 1) << how;
    EXPECT_EQ(picks.front().front().toInt(), c.picked) << how;
    EXPECT_EQ(list_.ItemIndex(), c.picked) << how;
    EXPECT_EQ(list_.currentText(), list_.itemText(c.picked)) << how;
    // Cleared so the next case's count starts at zero.
    picks.clear();
  }

  // With nothing matching the popup says so, and Enter picks nothing.
  Type("zzz");
  ASSERT_TRUE(PopupShown());
  QTest::keyClick(list_.MatchPopup(), Qt::Key_Return);
  // Enter on the no-match row keeps the popup open and picks nothing.
  EXPECT_TRUE(list_.MatchPopup()->isVisible());
  EXPECT_EQ(picks.count(), 0);
  EXPECT_EQ(list_.ItemIndex(), -1);
  EXPECT_EQ(list_.currentText(), QStringLiteral("zzz"));
  // The typed text is not added as an item.
  EXPECT_EQ(list_.count(), 4);
}

TEST_F(ControlsEntryList, TypingFindsTitlesThenBodiesAndABodyMatchPicksItsEntry) {
  list_.SetItems({QStringLiteral("Postal address"), QStringLiteral("Signature"),
                  QStringLiteral("Regards to all"), QStringLiteral("Meeting"),
                  QStringLiteral("Old signature")});
  const QStringList bodies = {QStringLiteral("12 Main St."), QStringLiteral("Best\r\nregards"),
                              QStringLiteral("regards, all"), QStringLiteral("Kind Regards"),
                              QStringLiteral("regards")};
  QStringList asked;
  // asked records each entry whose body the list requests, so the test can see which bodies were
  // looked up.
  list_.SetBodySource([&](int index) {
    asked << list_.itemText(index);
    return bodies[index];
  });
  QSignalSpy picks(&list_, &DropDownList::picked);
  // Upper case finds lower-case text: matching ignores case.
  Type("REGARDS");
  ASSERT_TRUE(PopupShown());
  // A title that matches is listed once, for its title; the rest keep the list's order.
  EXPECT_EQ(ShownMatches(list_), (QStringList{QStringLiteral("Regards to all"),
                                              QString::fromUtf8("Signature — Best regards"),
                                              QString::fromUtf8("Meeting — Kind Regards"),
                                              QString::fromUtf8("Old signature — regards")}));
  // An entry whose title matched has its body never requested.
  EXPECT_FALSE(asked.contains(QStringLiteral("Regards to all")));
  EXPECT_EQ(picks.count(), 0);
  // Wider than the list for its lines of bodies, and each row in full.
  QAbstractItemView* popup = list_.MatchPopup();
  for (const QString& row : ShownMatches(list_))
    EXPECT_GT(popup->viewport()->width(), popup->fontMetrics().horizontalAdvance(row))
        << row.toStdString();
  // Row 2 of the popup stands for entry 3 of the list: picked carries the entry's index, not the
  // row's.
  QRect meeting = popup->visualRect(popup->model()->index(2, 0));
  QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, meeting.center());
  ASSERT_EQ(picks.count(), 1);
  EXPECT_EQ(picks.front().front().toInt(), 3);
  EXPECT_EQ(list_.ItemIndex(), 3);
  EXPECT_EQ(list_.currentText(), QStringLiteral("Meeting"));
  EXPECT_FALSE(popup->isVisible());

  // Moving to a body match shows its title in the field, as a title match does.
  Type("regards");
  ASSERT_TRUE(PopupShown());
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Down);
  // The first Down highlights "Regards to all", the second the body row for "Signature", whose
  // title the field then shows.
  EXPECT_EQ(list_.lineEdit()->text(), QStringLiteral("Signature"));
  QTest::keyClick(popup, Qt::Key_Escape);

  // Without bodies, the titles alone.
  list_.SetBodySource({});
  Type("regards");
  ASSERT_TRUE(PopupShown());
  EXPECT_EQ(ShownMatches(list_), QStringList{QStringLiteral("Regards to all")});
  // "kind" occurs only in a body, so with bodies off nothing matches.
  Type("kind");
  ASSERT_TRUE(PopupShown());
  EXPECT_EQ(ShownMatches(list_),
            QStringList{QString::fromUtf8("No entry contains \u201ckind\u201d")});
}

// The part of each row that the typed text matched is in bold, found in the text as shown
// however case, marks and compatibility forms were folded for the search: a letter that
// folds to two (ß as ss) is bold whole when the match takes either half, marks that fold to
// nothing go with their letter, and a body's line keeps it through its joined blanks.
TEST_F(ControlsEntryList, TheMatchedPartOfEachRowIsBold) {
  const QString aaa(50, u'a');
  list_.SetItems({QString::fromUtf8("Grüße"), QString::fromUtf8("Straße 5"),
                  QStringLiteral("Thanks"), QString::fromUtf8("😀 Díky"), QStringLiteral("Far")});
  const QStringList bodies = {QString(), QString(), QString::fromUtf8("Mnohokrát Děkuji, Jana"),
                              QString::fromUtf8("De\u030Ckuji moc"),
                              aaa + QString::fromUtf8("  GRÜSSE")};
  list_.SetBodySource([&](int index) { return bodies[index]; });
  // Each row with its bold part in brackets.
  auto marked = [&] {
    QStringList rows;
    QAbstractItemModel* model = list_.MatchPopup()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row, 0);
      QString text = index.data().toString();
      // MatchedRole holds the start and length of the bold part within the row's shown text.
      const QVariantList bold = index.data(DropDownList::MatchedRole).toList();
      if (bold.size() == 2) {
        const auto start = bold[0].toLongLong(), length = bold[1].toLongLong();
        // The closing bracket goes in first so the opening one does not shift the end.
        text.insert(start + length, u']');
        text.insert(start, u'[');
      }
      rows << text;
    }
    return rows;
  };
  const struct {
    const char* typed;
    QStringList rows;
  } cases[] = {
      {"GRÜSSE",
       {QString::fromUtf8("[Grüße]"),
        QString::fromUtf8("Far — …") + QString(32, u'a') + QString::fromUtf8(" [GRÜSSE]")}},
      {"dekuji",
       {QString::fromUtf8("Thanks — Mnohokrát [Děkuji], Jana"),
        QString::fromUtf8("😀 Díky — [De\u030Ckuji] moc")}},
      {"se",
       {QString::fromUtf8("Grü[ße]"), QString::fromUtf8("Stra[ße] 5"),
        QString::fromUtf8("Far — …") + QString(32, u'a') + QString::fromUtf8(" GRÜS[SE]")}},
      {"asse 5", {QString::fromUtf8("Str[aße 5]")}},
      {"DIKY", {QString::fromUtf8("😀 [Díky]")}},
      {"a  g",
       {QString::fromUtf8("Far — …") + QString(31, u'a') + QString::fromUtf8("[a G]RÜSSE")}},
      {"zzz", {QString::fromUtf8("No entry contains “zzz”")}},
  };
  for (const auto& c : cases) {
    Type(c.typed);
    ASSERT_TRUE(PopupShown()) << c.typed;
    EXPECT_EQ(marked(), c.rows) << c.typed;
    // Esc closes the popup so that each case opens it anew.
    QTest::keyClick(list_.MatchPopup(), Qt::Key_Escape);
  }
  // A bold part is painted wider: the popup still shows the row in full.
  Type("aaaaaaaaaaaaaaaaaaaa");
  ASSERT_TRUE(PopupShown());
  QAbstractItemView* popup = list_.MatchPopup();
  QFont bold = popup->font();
  bold.setBold(true);
  const QFontMetrics plain_metrics(popup->font()), bold_metrics(bold);
  QAbstractItemModel* model = popup->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    const QString text = index.data().toString();
    const QVariantList part = index.data(DropDownList::MatchedRole).toList();
    ASSERT_EQ(part.size(), 2);
    const QString matched = text.mid(part[0].toLongLong(), part[1].toLongLong());
    // The row's width with its matched part measured in bold must still fit inside the viewport.
    EXPECT_GT(popup->viewport()->width(), plain_metrics.horizontalAdvance(text) -
                                              plain_metrics.horizontalAdvance(matched) +
                                              bold_metrics.horizontalAdvance(matched))
        << text.toStdString();
  }
}

TEST_F(ControlsEntryList, ABodyMatchShowsOneLineOfItsBodyAroundWhatWasTyped) {
  const QString a(50, u'a'), b(50, u'b');
  const struct {
    QString body;
    const char* typed;
    QString line;
  } cases[] = {
      {QStringLiteral("see you soon"), "you", QStringLiteral("see you soon")},
      {QStringLiteral("one\r\ntwo\nthree\rfour\r\n\r\n"), "two",
       QStringLiteral("one two three four")},
      {QStringLiteral("  Kind   regards  "), "kind", QStringLiteral("Kind regards")},
      {a + QStringLiteral("needle") + b, "needle",
       u'\u2026' + QString(17, u'a') + QStringLiteral("needle") + QString(17, u'b') + u'\u2026'},
      {QStringLiteral("needle") + b, "needle",
       QStringLiteral("needle") + QString(34, u'b') + u'\u2026'},
      {a + QStringLiteral("needle"), "needle",
       u'\u2026' + QString(34, u'a') + QStringLiteral("needle")},
      {a + QStringLiteral("x") + b, "x",
       u'\u2026' + QString(19, u'a') + QStringLiteral("x") + QString(20, u'b') + u'\u2026'},
      {QString(60, u'c'), "cc", QString(40, u'c') + u'\u2026'},
  };
  // Each case starts from a single entry "T" whose body is the case's body. From the cases: every
  // kind of line break and each run of blanks shows as one space, and the ends are trimmed. Long
  // lines show 40 characters centred on the match: 17 + 6 + 17, or 19 + 1 + 20 when the rest is
  // odd. The line is cut from the start or end when the match lies there. An ellipsis marks each
  // cut side.
  for (const auto& c : cases) {
    list_.SetItems({QStringLiteral("T")});
    list_.SetBodySource([&](int) { return c.body; });
    Type(c.typed);
    ASSERT_TRUE(PopupShown()) << c.typed;
    // A body match's row is the title, a dash, then the line.
    EXPECT_EQ(ShownMatches(list_), QStringList{QString::fromUtf8("T — ") + c.line})
        << c.body.toStdString();
    QTest::keyClick(list_.MatchPopup(), Qt::Key_Escape);
  }
}
