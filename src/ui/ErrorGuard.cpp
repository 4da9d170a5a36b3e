#include "ErrorGuard.h"

#include <exception>

#include "MessageBoxes.h"
#include "platform/IoError.h"

bool ErrorGuard::Guarded(const std::function<void()>& body) const {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    ShowErrorBox(ErrorBoxText(e.what()));
  } catch (...) {
    ShowErrorBox("Unexpected error.");
  }
  return false;
}

void ErrorGuard::ShowErrorBox(const std::string& text) const {
  boxes_.ShowError(owner_, text);
}
