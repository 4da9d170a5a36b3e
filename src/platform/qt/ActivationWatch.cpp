#include "ActivationWatch.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// Our own windows that count: ordinary non-modal ones, not menus, pop-ups, tool tips or
// modal boxes.
bool Counts(const QWindow* window) {
  if (!window || window->modality() != Qt::NonModal) return false;
  Qt::WindowType type = window->type();
  return type == Qt::Window || type == Qt::Dialog;
}

}  // namespace

ActivationWatch::ActivationWatch(QWidget* watched, std::function<void()> on_activated)
    : QObject(watched), watched_(watched), on_activated_(std::move(on_activated)) {
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
          [this](QWindow* window) { FocusMoved(window); });
}

void ActivationWatch::FocusMoved(QWindow* window) {
  if (!Counts(window)) return;
  // A window whose flags changed gets a new QWindow; it is still the watched widget.
  bool is_watched = window == watched_->windowHandle();
  bool was_watched = had_any_ && last_ == nullptr;
  had_any_ = true;
  last_ = is_watched ? nullptr : window;
  if (is_watched && !was_watched && on_activated_) on_activated_();
}
