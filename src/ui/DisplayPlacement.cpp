#include "DisplayPlacement.h"

int TopAfterToggle(bool going_small, int top, int height, int screen_height) {
  // Integer cross-multiplication compares exactly what 0.66 * H and H / 4 mean, without
  // rounding. A window that is not moved is not clamped either.
  long long h = screen_height;
  if (going_small) {
    if (100LL * (static_cast<long long>(top) + height) > 66 * h) {
      top += ToggleShift;
      if (top > screen_height - 100) top = screen_height - 100;
    }
  } else if (4LL * top > h) {
    top -= ToggleShift;
    if (top < 0) top = 0;
  }
  return top;
}
