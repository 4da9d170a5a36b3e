/*
 * Checks the Qt field and list wrappers: how the multi-line and one-line fields treat line breaks,
 * and that list changes made by the program stay silent.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "platform/qt/Controls.h"

// Text gives CR LF whether LF, CR or CR LF went in; U+2028 also becomes CR LF, and U+00A0 comes
// out as the single byte A0.
TEST(Controls, ContentsFieldReadsCrLfWhateverLineEndsWentIn) {
  MemoField memo;
  memo.SetText("a\nb\rc\r\nd");
  EXPECT_EQ(memo.Text(), "a\r\nb\r\nc\r\nd");
  memo.setPlainText(QString::fromUtf8("x\u2028y\u00a0z"));
  EXPECT_EQ(memo.Text(), "x\r\ny\xa0z");
}

// Breaks set by the program stay, but a paste keeps only its first line: "first" goes in at
// position 1, leaving the cursor at 1 + 5 = 6.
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

// An index out of range (5 of two items) leaves index -1 and empty text; neither SetItemIndex nor
// Clear calls OnClick or OnChange.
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
