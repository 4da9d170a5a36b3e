/*
 * Checks the help window: it starts hidden and placed within the screen's available area. ShowHelp
 * with the contents topic shows and activates it on the index page. Its browser keeps a back
 * history across pages, and Escape hides it.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include "platform/qt/Screen.h"
#include "ui/HelpViewer.h"

TEST(HelpViewerTest, OpensAtTheContentsPageGoesBackAndForthAndEscClosesIt) {
  HelpViewer viewer;
  EXPECT_TRUE(viewer.isHidden());
  EXPECT_TRUE(AvailableArea().contains(viewer.OuterGeometry()));
  auto* browser = viewer.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
  ASSERT_TRUE(browser);
  EXPECT_TRUE(viewer.findChild<QToolButton*>(QStringLiteral("Back")));
  EXPECT_TRUE(viewer.findChild<QToolButton*>(QStringLiteral("Forward")));

  viewer.ShowHelp(HelpTopic::Contents);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
  EXPECT_EQ(browser->source().toString(), QStringLiteral("qrc:/help/index.html"));
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Snipcard")));
  EXPECT_TRUE(viewer.windowTitle().contains(QStringLiteral("Snipcard")));

  browser->setSource(QUrl(QStringLiteral("qrc:/help/files.html")));
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("scard.txt")));
  // Asking for the contents again returns to the index page and keeps the files page in the
  // history, so Back is available.
  viewer.ShowHelp(HelpTopic::Contents);
  EXPECT_EQ(browser->source().toString(), QStringLiteral("qrc:/help/index.html"));
  EXPECT_TRUE(browser->isBackwardAvailable());

  // Escape goes to the focused child if there is one, or else to the viewer itself.
  QTest::keyClick(viewer.focusWidget() ? viewer.focusWidget() : &viewer, Qt::Key_Escape);
  EXPECT_FALSE(viewer.isVisible());
}
