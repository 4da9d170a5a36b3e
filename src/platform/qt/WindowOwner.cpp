#include "WindowOwner.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "TopLevelWindow.h"

namespace {

// Sets the transient parent as the window is about to be mapped: the show event comes once
// its native window exists and before it is shown.
class TransientOnShow : public QObject {
 public:
  TransientOnShow(QWidget* window, QWidget* owner)
      : QObject(window), window_(window), owner_(owner) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
      QWidget* shown = ShownOwner(owner_);
      window_->windowHandle()->setTransientParent(shown ? shown->windowHandle() : nullptr);
    }
    return false;
  }

 private:
  QWidget* window_;
  QPointer<QWidget> owner_;
};

}  // namespace

QWidget* ShownOwner(QWidget* owner) {
  if (!owner || !owner->isVisible() || owner->isMinimized()) return nullptr;
  return owner;
}

void KeepAbove(QWidget* window, QWidget* owner) {
  // An X11 window manager is told the owner of a dialog-type window only; the window keeps
  // the frame and buttons it has as an ordinary one.
  Qt::WindowFlags flags = window->windowFlags();
  if (window->windowType() == Qt::Window) {
    Qt::WindowFlags hints = flags & ~Qt::WindowType_Mask;
    window->setWindowFlags(Qt::Dialog | (hints ? hints : StandardFrame & ~Qt::WindowType_Mask));
  }
  window->installEventFilter(new TransientOnShow(window, owner));
}
