/*
 * Runs body and turns anything it throws into the error box, returning whether body finished.
 */
#include "ErrorGuard.h"

#include <exception>

#include "Dialogs.h"
#include "platform/IoError.h"

bool Guarded(const std::function<void()>& body) {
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
