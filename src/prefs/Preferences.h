#pragma once

// The preferences file: the main window's position, its display mode and its stacking,
// carried from one run to the next in 20 lines of "<key padded to 10>; <value>".
inline constexpr const char* PreferencesFileName = "scard.prf";

// Big display (true) or the small strip (false).
extern bool BigDisplay;
// Keep the window above all other windows.
extern bool OnTop;
// The window position read from the file.
extern int SavedLeft;
extern int SavedTop;

// Sets BigDisplay and OnTop from the file (big, not on top when it says otherwise or is
// missing) and, when the file exists, SavedLeft and SavedTop. Throws IoError on failure.
void LoadPreferences();

// Writes the file from the window's left and top edges and from BigDisplay and OnTop.
// The old file is replaced only once the new one is complete.
void SavePreferences(int left, int top);
