#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>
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

// Keys the user typed into a field before a box opened (a save by Enter asks a question)
// reach it before it is shown: they press none of its buttons, Space not its default one.
// Once it is up, the keys are its own.
TEST(MessageBoxes, KeysTypedBeforeTheBoxIsShownPressNothing) {
  MessageBoxes boxes;
  QWidget owner;
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
    // As the box is made visible, before its window is on the screen.
    struct OnShow : QObject {
      int key;
      bool posted = false;
      bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QDialog*>(watched);
        if (!posted && box && event->type() == QEvent::Show) {
          posted = true;
          QWidget* target = box->focusWidget() ? box->focusWidget() : box;
          const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
          QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, {}, text));
          QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, {}, text));
        }
        return false;
      }
    } on_show;
    on_show.key = key;
    qApp->installEventFilter(&on_show);
    bool waited = false;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(QTest::qWaitFor([] {
        QWidget* box = QApplication::activeModalWidget();
        return box && box->isActiveWindow() && box->windowHandle()->isExposed();
      }));
      // The keys on their way have been delivered by now; the box is still up.
      QCoreApplication::sendPostedEvents();
      waited = QApplication::activeModalWidget() != nullptr;
      if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
    });
    EXPECT_FALSE(boxes.ConfirmSave(&owner, "Save?")) << key;
    EXPECT_TRUE(waited) << key;
    EXPECT_TRUE(on_show.posted) << key;
    qApp->removeEventFilter(&on_show);
  }

  // Shown, the box takes Space on its default button.
  QTimer::singleShot(0, [] {
    ASSERT_TRUE(QTest::qWaitFor([] {
      QWidget* box = QApplication::activeModalWidget();
      return box && box->isActiveWindow() && box->windowHandle()->isExposed();
    }));
    QCoreApplication::sendPostedEvents();
    QWidget* box = QApplication::activeModalWidget();
    QTest::keyClick(box->focusWidget(), Qt::Key_Space);
  });
  EXPECT_TRUE(boxes.ConfirmSave(&owner, "Save?"));
}
