#pragma once

#include <functional>

#include "platform/IoError.h"

// The code of the IoError that action throws, or 0 when it throws none.
inline int IoErrorCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const IoError& e) {
    return e.Code();
  }
  return 0;
}
