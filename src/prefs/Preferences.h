#pragma once

#include "platform/DataFolder.h"

// The preferences file: the main window's position, its display mode and its stacking,
// carried from one run to the next in 20 lines of "<key padded to 10>; <value>".
inline constexpr const char* PreferencesFileName = "scard.prf";

// What the file carries.
struct Preferences {
  int SavedLeft = 0;       // the window's left edge
  int SavedTop = 0;        // the window's top edge
  bool BigDisplay = true;  // big display (true) or the small strip (false)
  bool OnTop = false;      // keep the window above all other windows
  bool operator==(const Preferences&) const = default;
};

// Reads the file in folder: big, not on top when it says otherwise or lines are missing;
// the position 0, 0 when there is no file. Throws IoError on failure.
Preferences LoadPreferences(const DataFolder& folder);

// Writes the file in folder from prefs. The old file is replaced only once the new one is
// complete.
void SavePreferences(const DataFolder& folder, const Preferences& prefs);
