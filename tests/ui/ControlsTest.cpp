#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include "ui/DropDownList.h"
#include "ui/EditField.h"
#include "ui/MemoField.h"

TEST(Controls, ContentsFieldReadsCrLfWhateverLineEndsWentIn) {
  MemoField memo;
  memo.SetWindows1252Text("a\nb\rc\r\nd");
  EXPECT_EQ(memo.Windows1252Text(), "a\r\nb\r\nc\r\nd");
  memo.setPlainText(QString::fromUtf8("x\u2028y\u00a0z"));
  EXPECT_EQ(memo.Windows1252Text(), "x\r\ny\xa0z");
  // Text pasted in reads back the same as the text itself taken the field's way.
  const QString pasted = QString::fromUtf8("a\r\nb\rc\nd\u2029e\u2028f \u20ac");
  memo.clear();
  memo.insertPlainText(pasted);
  EXPECT_EQ(memo.Windows1252Text(), "a\r\nb\r\nc\r\nd\r\ne\r\nf \x80");
  EXPECT_EQ(MemoField::AsWindows1252Text(pasted), memo.Windows1252Text());
}

TEST(Controls, TitleFieldTakesNoLineBreakFromThePaste) {
  EditField edit;
  edit.setText(QStringLiteral("set\r\nby the program"));
  EXPECT_EQ(edit.text(), QStringLiteral("set\r\nby the program"));
  edit.setText(QStringLiteral("XY"));
  edit.setCursorPosition(1);
  QGuiApplication::clipboard()->setText(QStringLiteral("first\r\nsecond\nthird"));
  edit.paste();
  EXPECT_EQ(edit.text(), QStringLiteral("XfirstY"));
  EXPECT_EQ(edit.cursorPosition(), 6);
}

TEST(Controls, EntryListChangesByTheProgramRaiseNoEvent) {
  DropDownList list;
  QSignalSpy picks(&list, &DropDownList::picked);
  list.SetItems({QStringLiteral("one"), QStringLiteral("two")});
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.currentText(), QString());
  list.SetItemIndex(1);
  EXPECT_EQ(list.currentText(), QStringLiteral("two"));
  list.RenameItem(1, QStringLiteral("deux"));
  EXPECT_EQ(list.currentText(), QStringLiteral("deux"));
  list.addItem(QStringLiteral("three"));
  list.removeItem(0);
  EXPECT_EQ(list.ItemIndex(), 0);
  list.SetItemIndex(5);
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.currentText(), QString());
  list.SetItemIndex(0);
  list.SetItems({});
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.currentText(), QString());
  EXPECT_EQ(picks.count(), 0);
}

TEST(Controls, APickEmitsOnePickAndTypingNone) {
  DropDownList list;
  list.SetItems({QStringLiteral("one"), QStringLiteral("two")});
  list.SetItemIndex(0);
  QSignalSpy picks(&list, &DropDownList::picked);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_EQ(list.ItemIndex(), 1);
  ASSERT_EQ(picks.count(), 1);
  EXPECT_EQ(picks.front().front().toInt(), 1);
  picks.clear();
  QTest::keyClicks(list.lineEdit(), "x");
  EXPECT_EQ(picks.count(), 0);
  EXPECT_EQ(list.ItemIndex(), -1);
}
