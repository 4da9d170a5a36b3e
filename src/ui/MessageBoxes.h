#pragma once

#include <string>

class QWidget;

// The caption of the program's boxes.
inline constexpr const char* BoxCaption = "Snipcard";

// The two modal boxes: refusals and notices, and the default error box. Both carry
// BoxCaption, one "OK" button that Enter and Esc close, and sit in the middle of the screen.
// A box for an owner that is shown and not minimized is transient for it (see
// WindowOwner.h); otherwise it stands on its own. Texts are Windows-1252 bytes. Tests that
// must not block on a box give the windows a subclass.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;

  // Shows text with no icon, wrapped to at most half the screen width; returns once closed.
  virtual void ShowMessage(QWidget* owner, const std::string& text);
  // Shows text with an error icon; returns once closed.
  virtual void ShowError(QWidget* owner, const std::string& text);
};
