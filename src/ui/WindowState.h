#pragma once

// The main window's own state: its display mode and stacking, the position read from the
// preferences, and where the start-up stands.
struct WindowState {
  // Big display (true) or the small strip (false).
  bool BigDisplay = true;
  // Keep the window above all other windows.
  bool OnTop = false;
  // True until the start-up sequence has run to its end; it stays true for the rest of
  // the run when the sequence failed part-way.
  bool StartupPending = true;
  // The window position read from the preferences file.
  int SavedLeft = 0;
  int SavedTop = 0;
};
