#include "platform/qt/WindowOwner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/qt/Dialogs.h"

namespace {

class WindowOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override { SetOwnerWindow(&owner_); }
  void TearDown() override { SetOwnerWindow(nullptr); }

  void ShowOwner() {
    owner_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
  }

  // Shows a message box and reports the window it was shown for, then closes it.
  QWidget* ParentOfTheBox() {
    QWidget* parent = &owner_;  // changed once the box is seen
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!box) return;
      seen = true;
      parent = box->parentWidget();
      box->reject();
    });
    ShowMessage("text");
    EXPECT_TRUE(seen);
    return parent;
  }

  QWidget owner_;
};

}  // namespace

TEST_F(WindowOwnerTest, TheOwnerCountsOnlyWhileShownAndNotMinimized) {
  EXPECT_EQ(ShownOwnerWindow(), nullptr);
  ShowOwner();
  EXPECT_EQ(ShownOwnerWindow(), &owner_);
  owner_.showMinimized();
  EXPECT_EQ(ShownOwnerWindow(), nullptr);
  {
    QWidget gone;
    SetOwnerWindow(&gone);
    gone.show();
  }
  EXPECT_EQ(ShownOwnerWindow(), nullptr);
}

TEST_F(WindowOwnerTest, BoxesBelongToTheShownOwnerAndStandAloneBeforeIt) {
  EXPECT_EQ(ParentOfTheBox(), nullptr);  // a start-up error, before the main window shows
  ShowOwner();
  EXPECT_EQ(ParentOfTheBox(), &owner_);
}

TEST_F(WindowOwnerTest, AnOwnedWindowIsTransientForTheOwnerAtEveryShow) {
  QWidget window;
  KeepAboveOwner(&window);
  EXPECT_EQ(window.windowType(), Qt::Dialog);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinMaxButtonsHint);
  window.show();
  EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
  window.hide();

  ShowOwner();
  window.show();
  EXPECT_EQ(window.windowHandle()->transientParent(), owner_.windowHandle());
}
