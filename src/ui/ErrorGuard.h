#pragma once

#include <functional>
#include <string>

class IoError;
class MessageBoxes;
class QWidget;

// Runs a window's event handlers so that no exception reaches Qt's event loop: an I/O
// error (or any other) ends the handler's body and is shown in the error box of boxes, for
// the window owner. An I/O error's box says on a second line which file failed and why, and
// that line goes to standard error too.
class ErrorGuard {
 public:
  ErrorGuard(MessageBoxes& boxes, QWidget* owner) : boxes_(boxes), owner_(owner) {}

  // Runs body; what it throws is shown in the error box, its text with the full-stop rule.
  // Returns false when the body failed.
  bool Guarded(const std::function<void()>& body) const;

 private:
  void ShowIoError(const IoError& error) const;
  void ShowErrorBox(const std::string& text) const;

  MessageBoxes& boxes_;
  QWidget* owner_;
};
