#pragma once

#include "MainWindowControls.h"
#include "WindowState.h"

class TopLevelWindow;

// What a layout change does beyond the layout: Window also restores the window's designed
// style and re-applies its stacking, as a click on a display icon asks.
enum class Restyle { None, Window };

// The main window's two display modes and its stacking. The big display: height 390, the
// menus, both fields reachable, the window's button-face colour. The small display: the tool
// strip under a 10-pixel band in the highlight colour, no border, no caption, no menus;
// "SAV" and "DEL" disabled. Works on the window's state, which the window owns.
class DisplayModes {
 public:
  DisplayModes(TopLevelWindow& window, const MainWindowControls& controls, WindowState& state)
      : window_(window), controls_(controls), state_(state) {}

  // The layout of the mode the state holds.
  void ShowDisplay(Restyle restyle);
  void ShowBigDisplay(Restyle restyle);
  void ShowSmallDisplay(Restyle restyle);
  // Switches to the other display mode, moving the window so that it stays on the screen.
  void ToggleDisplay(Restyle restyle);

  // Brings the "Always On Top" check mark and the window's stacking in line with OnTop.
  void ApplyStacking();
  // The "Always On Top" command, decided by the check mark.
  void ToggleOnTop();

  // Places the window where the preferences put it, brought onto a screen when too little
  // of it would be seen there.
  void MoveToStartPlace();
  // The window's background, the strip and the item-number box in the palette's colours.
  void PaintColours();

 private:
  void SetMenusShown(bool shown);

  TopLevelWindow& window_;
  const MainWindowControls& controls_;
  WindowState& state_;
};

// The window's caption as designed.
inline constexpr const char* MainCaption = "Rudazodor";
