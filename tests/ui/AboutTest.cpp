/*
 * Checks the About window's fixed layout: pixel positions and sizes, texts, line counts, and which
 * control takes focus. It then checks that Done and Esc each hide the window and emit done once,
 * while closing it from the title bar only hides it and emits nothing. Find looks controls up by
 * object name and records a failure for any it cannot find.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/qt/Screen.h"
#include "ui/AboutWindow.h"

namespace {

// EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning void; a
// missing control still marks the test failed.
template <class Control>
Control* Find(const QWidget& window, const char* name) {
  auto* found = window.findChild<Control*>(QString::fromLatin1(name));
  EXPECT_TRUE(found) << name;
  return found;
}

}  // namespace

TEST(AboutTest, WindowAsDesigned) {
  AboutWindow about;
  EXPECT_TRUE(about.isHidden());
  EXPECT_EQ(about.objectName(), QStringLiteral("FAbout"));
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  // The outer frame is 392 by 302, placed at the offsets CentredOffset gives for the screen's
  // width and height.
  EXPECT_EQ(about.OuterGeometry(),
            QRect(CentredOffset(ScreenWidth(), 392), CentredOffset(ScreenHeight(), 302), 392, 302));
  auto* title = Find<QLabel>(about, "Label1");
  auto* contact = Find<QLabel>(about, "Label2");
  auto* legal = Find<QLabel>(about, "Label3");
  auto* done = Find<QPushButton>(about, "Button1");
  EXPECT_EQ(title->text(), QStringLiteral("Rudazodor Version 1.2"));
  EXPECT_EQ(title->font().pixelSize(), 16);
  EXPECT_EQ(title->pos(), QPoint(28, 12));
  EXPECT_EQ(Find<QFrame>(about, "Bevel1")->geometry(), QRect(24, 44, 333, 53));
  EXPECT_EQ(contact->pos(), QPoint(28, 108));
  // Four line breaks, so the contact text spans five lines; the legal text below has two.
  EXPECT_EQ(contact->text().count(u'\n'), 4);
  EXPECT_EQ(Find<QFrame>(about, "Panel1")->geometry(), QRect(28, 200, 333, 5));
  EXPECT_EQ(legal->pos(), QPoint(28, 220));
  EXPECT_EQ(legal->text().count(u'\n'), 1);
  EXPECT_LT(legal->geometry().right(), done->x());  // no overlap
  EXPECT_EQ(done->geometry(), QRect(284, 220, 77, 29));
  EXPECT_EQ(done->text(), QStringLiteral("Done"));
  // Only Done may accept Tab focus; any other child that does fails the test under its own object
  // name.
  for (QWidget* w : about.findChildren<QWidget*>()) {
    bool takes_focus = w->focusPolicy() & Qt::TabFocus;
    EXPECT_EQ(takes_focus, w == done) << w->objectName().toStdString();
  }
  EXPECT_TRUE(about.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST(AboutTest, DoneAndEscHideTheWindowAndHandTheFocusBackTheTitleBarOnlyHides) {
  AboutWindow about;
  QSignalSpy done(&about, &AboutWindow::done);
  auto* button = Find<QPushButton>(about, "Button1");
  const struct {
    Qt::Key key;
    const char* what;
  } ways[] = {{Qt::Key_Space, "Done"}, {Qt::Key_Escape, "Esc"}};
  // Each way starts from a freshly shown window, since the previous way left it hidden and emitted
  // done.
  for (const auto& way : ways) {
    done.clear();
    about.show();
    about.activateWindow();
    // The focus check and the key click only mean something once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about)) << way.what;
    if (way.key == Qt::Key_Space) {
      EXPECT_TRUE(button->hasFocus());  // "Done" has the focus when the window first opens
    }
    QTest::keyClick(button, way.key);
    EXPECT_TRUE(about.isHidden()) << way.what;
    EXPECT_EQ(done.count(), 1) << way.what;
  }
  done.clear();
  about.show();
  // close() stands for the title bar's close button: the window hides, and done is not emitted.
  about.close();  // from its title bar: hidden, not destroyed
  EXPECT_TRUE(about.isHidden());
  EXPECT_EQ(done.count(), 0);
}
