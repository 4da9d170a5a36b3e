#include "ErrorGuard.h"

#include <exception>
#include <iostream>
#include <string>

#include "MessageBoxes.h"
#include "platform/IoError.h"
#include "platform/qt/BookText.h"

bool ErrorGuard::Guarded(const std::function<void()>& body) const {
  try {
    body();
    return true;
  } catch (const IoError& e) {
    ShowIoError(e);
  } catch (const std::exception& e) {
    ShowErrorBox(ErrorBoxText(e.what()));
  } catch (...) {
    ShowErrorBox("Unexpected error.");
  }
  return false;
}

void ErrorGuard::ShowIoError(const IoError& error) const {
  // The box's first line is the designed text; a second line says which file failed and
  // why, and goes to standard error too, where it outlives the box. The detail is in the
  // system's encoding (a path, the system's text), the box takes UTF-8.
  std::string text = ErrorBoxText(error.what());
  std::string detail = error.Detail();
  if (detail.empty()) {
    ShowErrorBox(text);
    return;
  }
  std::cerr << "snipcard: " << text << " " << detail << " (" << error.Operation() << ")"
            << std::endl;
  ShowErrorBox(text + "\n" + ToBookText(QString::fromLocal8Bit(detail)));
}

void ErrorGuard::ShowErrorBox(const std::string& text) const {
  boxes_.ShowError(owner_, text);
}
