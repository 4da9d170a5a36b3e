#include "DisplayPlacement.h"

#include <algorithm>
#include <limits>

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

namespace {

// The area of part that lies on screen.
long long Overlap(const ScreenArea& screen, const ScreenArea& part) {
  long long left = std::max(screen.left, part.left);
  long long top = std::max(screen.top, part.top);
  long long right = std::min(static_cast<long long>(screen.left) + screen.width,
                             static_cast<long long>(part.left) + part.width);
  long long bottom = std::min(static_cast<long long>(screen.top) + screen.height,
                              static_cast<long long>(part.top) + part.height);
  return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

// How far part lies outside screen along one axis: 0 when they overlap.
long long Gap(int start, int length, int screen_start, int screen_length) {
  long long end = static_cast<long long>(start) + length;
  long long screen_end = static_cast<long long>(screen_start) + screen_length;
  if (end <= screen_start) return screen_start - end;
  if (start >= screen_end) return start - screen_end;
  return 0;
}

// Brings [start, start + length) into [screen_start, screen_start + screen_length).
int Clamp(int start, int length, int screen_start, int screen_length) {
  long long highest = static_cast<long long>(screen_start) + screen_length - length;
  if (highest < screen_start) return screen_start;
  return static_cast<int>(std::clamp<long long>(start, screen_start, highest));
}

}  // namespace

ScreenArea StartPlace(ScreenArea window, int band_height, const std::vector<ScreenArea>& screens) {
  ScreenArea band{window.left, window.top, window.width, std::min(band_height, window.height)};
  if (screens.empty()) return window;
  // Screens do not overlap, so the band is seen whole when its parts on them add up to it.
  long long seen = 0;
  for (const ScreenArea& screen : screens) seen += Overlap(screen, band);
  if (seen >= static_cast<long long>(band.width) * band.height) return window;
  const ScreenArea* nearest = &screens.front();
  long long best = std::numeric_limits<long long>::max();
  for (const ScreenArea& screen : screens) {
    long long dx = Gap(window.left, window.width, screen.left, screen.width);
    long long dy = Gap(window.top, window.height, screen.top, screen.height);
    long long distance = dx * dx + dy * dy;
    if (distance < best) {
      best = distance;
      nearest = &screen;
    }
  }
  window.left = Clamp(window.left, window.width, nearest->left, nearest->width);
  window.top = Clamp(window.top, window.height, nearest->top, nearest->height);
  return window;
}
