#include "WindowOwner.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

QPointer<QWidget> owner;

// The frame an ordinary window gets: caption, system menu, minimize, maximize and close.
constexpr Qt::WindowFlags WindowFrameHints = Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                             Qt::WindowMinMaxButtonsHint |
                                             Qt::WindowCloseButtonHint;

// Sets the transient parent as the window is about to be mapped: the show event comes once
// its native window exists and before it is shown.
class TransientOnShow : public QObject {
 public:
  explicit TransientOnShow(QWidget* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
      QWidget* shown = ShownOwnerWindow();
      window_->windowHandle()->setTransientParent(shown ? shown->windowHandle() : nullptr);
    }
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

void SetOwnerWindow(QWidget* new_owner) {
  owner = new_owner;
}

QWidget* ShownOwnerWindow() {
  if (!owner || !owner->isVisible() || owner->isMinimized()) return nullptr;
  return owner;
}

void KeepAboveOwner(QWidget* window) {
  // An X11 window manager is told the owner of a dialog-type window only; the window keeps
  // the frame and buttons it has as an ordinary one.
  Qt::WindowFlags flags = window->windowFlags();
  if (window->windowType() == Qt::Window) {
    Qt::WindowFlags hints = flags & ~Qt::WindowType_Mask;
    window->setWindowFlags(Qt::Dialog | (hints ? hints : WindowFrameHints));
  }
  window->installEventFilter(new TransientOnShow(window));
}
