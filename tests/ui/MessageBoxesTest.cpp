#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// What a box that was shown looked like.
struct SeenBox {
  bool seen = false;
  QWidget* parent = nullptr;
  QString caption;
  QString text;
  bool icon = false;
};

// Runs show, which shows a box, and closes the box once it is up, as a user would.
SeenBox ShowAndClose(const std::function<void()>& show) {
  SeenBox seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.seen = true;
    seen.parent = box->parentWidget();
    seen.caption = box->windowTitle();
    for (const QLabel* label : box->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) seen.icon = true;
      if (!label->text().isEmpty()) seen.text = label->text();
    }
    box->reject();
  });
  show();
  return seen;
}

}  // namespace

TEST(MessageBoxes, BoxesBelongToTheirShownOwnerAndStandAloneBeforeIt) {
  MessageBoxes boxes;
  QWidget owner;
  const struct {
    const char* what;
    bool error;
    QWidget* owner;
    bool owner_shown;
  } cases[] = {
      {"message with no owner", false, nullptr, false},
      {"message before the owner shows (a start-up error)", false, &owner, false},
      {"error before the owner shows", true, &owner, false},
      {"message of the shown owner", false, &owner, true},
      {"error of the shown owner", true, &owner, true},
  };
  for (const auto& c : cases) {
    if (c.owner_shown && !owner.isVisible()) {
      owner.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    SeenBox box = ShowAndClose([&] {
      if (c.error)
        boxes.ShowError(c.owner, "Disk full \u20ac \u0142");
      else
        boxes.ShowMessage(c.owner, "Disk full \u20ac \u0142");
    });
    ASSERT_TRUE(box.seen) << c.what;
    EXPECT_EQ(box.parent, c.owner_shown ? c.owner : nullptr) << c.what;
    EXPECT_EQ(box.caption, QStringLiteral("Snipcard")) << c.what;
    EXPECT_EQ(box.text, QString::fromUtf8("Disk full \u20ac \u0142")) << c.what;
    EXPECT_EQ(box.icon, c.error) << c.what;
  }
}
