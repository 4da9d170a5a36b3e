#pragma once

#include <QObject>
#include <functional>

class QWidget;
class QWindow;

// Tells when a window is activated in the program's own sense: the keyboard focus enters
// it while the last of the program's non-modal windows to hold the focus was another one,
// or none. So its first showing and a return from another window of the program count;
// switching back from another program, restoring it and closing a modal box do not.
class ActivationWatch : public QObject {
 public:
  ActivationWatch(QWidget* watched, std::function<void()> on_activated);

 private:
  void FocusMoved(QWindow* window);

  QWidget* watched_;
  std::function<void()> on_activated_;
  QWindow* last_ = nullptr;
  bool had_any_ = false;
};
