#pragma once

#include <string>

#include "book/BookView.h"

class QWidget;

// The caption of the program's boxes.
inline constexpr const char* BoxCaption = "Snipcard";

// The modal boxes: refusals and notices, the default error box, and the two questions the
// book asks before it stores or drops what the user typed. All carry BoxCaption and sit in
// the middle of the screen; the first two have one "OK" button that Enter and Esc close.
// A box for an owner that is shown and not minimized is transient for it (see
// WindowOwner.h); otherwise it stands on its own. Texts are UTF-8. Tests that
// must not block on a box give the windows a subclass.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;

  // Shows text with no icon, wrapped to at most half the screen width; returns once closed.
  virtual void ShowMessage(QWidget* owner, const std::string& text);
  // Shows text with an error icon; returns once closed.
  virtual void ShowError(QWidget* owner, const std::string& text);
  // Asks text with "Save" (the default) and "Cancel"; true for Save. Esc and the frame's
  // close button cancel.
  virtual bool ConfirmSave(QWidget* owner, const std::string& text);
  // Asks text with "Save" (the default), "Discard" and "Cancel". Esc and the frame's close
  // button cancel.
  virtual SaveAnswer AskToSaveChanges(QWidget* owner, const std::string& text);
};
