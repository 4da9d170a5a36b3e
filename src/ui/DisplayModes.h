#pragma once

#include "MainWindowControls.h"
#include "WindowState.h"

#include <QSize>

class TopLevelWindow;

// What a layout change does beyond the layout: Window also restores the window's designed
// style and re-applies its stacking, as a click on a display icon asks.
enum class Restyle { None, Window };

// The main window's two display modes and its stacking. The big display: 583 × 390 at first,
// the fields growing with it when the user makes it larger, the menus, both fields
// reachable, the window's button-face colour. The small display: the designed tool strip
// under a 10-pixel band in the highlight colour, no border, no caption, no menus; "SAV" and
// "DEL" disabled. Works on the window's state, which the window owns.
class DisplayModes {
 public:
  DisplayModes(TopLevelWindow& window, const MainWindowControls& controls, WindowState& state);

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

  // The big display's outer size: the designed one until the user resizes it, never less.
  QSize BigSize() const { return big_size_; }
  void SetBigSize(const QSize& size);
  // After a resize of the window: in the big display the title field's width and the
  // contents field grow with the window beyond its designed size, and the size is kept.
  void FitFields();

 private:
  void SetMenusShown(bool shown);

  TopLevelWindow& window_;
  const MainWindowControls& controls_;
  WindowState& state_;
  QSize big_size_;
};

// The big display's designed outer size, where it starts.
inline constexpr int BigDesignWidth = 583, BigDesignHeight = 390;

// The window's caption as designed.
inline constexpr const char* MainCaption = "Rudazodor";
