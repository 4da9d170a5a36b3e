#pragma once

// Where the window's top edge goes when the display mode toggles, so that it stays on a
// screen of screen_height pixels: a big window low on the screen shrinks towards where its
// lower part was, and a small strip low on the screen grows upwards.
//   going small: moved down 320 when top + height > 0.66 * screen_height, the top then
//                being at most screen_height - 100;
//   going big:   moved up 320 when top > screen_height / 4, the top then being at least 0.
int TopAfterToggle(bool going_small, int top, int height, int screen_height);

inline constexpr int ToggleShift = 320;
