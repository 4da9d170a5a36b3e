#pragma once

#include <vector>

// Where the window's top edge goes when the display mode toggles, so that it stays on a
// screen of screen_height pixels: a big window low on the screen shrinks towards where its
// lower part was, and a small strip low on the screen grows upwards.
//   going small: moved down 320 when top + height > 0.66 * screen_height, the top then
//                being at most screen_height - 100;
//   going big:   moved up 320 when top > screen_height / 4, the top then being at least 0.
int TopAfterToggle(bool going_small, int top, int height, int screen_height);

inline constexpr int ToggleShift = 320;

// A rectangle of screen pixels.
struct ScreenArea {
  int left, top, width, height;
};

// Where a window of width x height stored at left, top is placed at start: where it was
// stored when its top band_height pixels (the title band, or the whole strip) lie on the
// screens; else moved the least distance that brings the whole window onto the screen
// nearest to it (its top-left corner onto that screen when the window is larger).
ScreenArea StartPlace(ScreenArea window, int band_height, const std::vector<ScreenArea>& screens);
