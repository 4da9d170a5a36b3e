/*
 * Checks how a window is tied to an owner: the owner counts only while it is shown and not
 * minimized, and the owned window becomes a dialog made transient for it at each show.
 */
#include "platform/qt/WindowOwner.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

// A null owner, one not yet shown, or one minimized all give nullptr.
TEST(WindowOwner, TheOwnerCountsOnlyWhileShownAndNotMinimized) {
  QWidget owner;
  EXPECT_EQ(ShownOwner(nullptr), nullptr);
  EXPECT_EQ(ShownOwner(&owner), nullptr);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  EXPECT_EQ(ShownOwner(&owner), &owner);
  owner.showMinimized();
  EXPECT_EQ(ShownOwner(&owner), nullptr);
}

// The transient parent is set from the owner's state at each show: none while the owner is hidden,
// the owner's window once shown, none again after the owner is destroyed.
TEST(WindowOwner, AnOwnedWindowIsTransientForTheOwnerAtEveryShow) {
  auto owner = std::make_unique<QWidget>();
  QWidget window;
  KeepAbove(&window, owner.get());
  EXPECT_EQ(window.windowType(), Qt::Dialog);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinMaxButtonsHint);
  window.show();
  EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
  window.hide();

  owner->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
  window.show();
  EXPECT_EQ(window.windowHandle()->transientParent(), owner->windowHandle());
  window.hide();

  owner.reset();  // the owner may go first
  window.show();
  EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
}
