/*
 * Loads and saves the preferences file in a fixed line order: left edge, top edge, display mode,
 * stacking, then empty lines misc05 to misc20. Loading reads only the first four lines and takes
 * each value from fixed character columns, so the key text before them is never checked.
 */
#include "Preferences.h"

#include <string>

#include "platform/FileSystem.h"
#include "platform/TextFile.h"
#include "platform/TextHelpers.h"

namespace {

constexpr long NumberFirst = 12, NumberLast = 21;
constexpr long WordFirst = 13, WordLast = 22;
constexpr int ReservedFirst = 5, LineCount = 20;

std::string Word(const std::string& line) {
  return Trim(Characters(line, WordFirst, WordLast));
}

}  // namespace

Preferences LoadPreferences(const DataFolder& folder) {
  Preferences prefs;
  std::string path = folder.File(PreferencesFileName);
  if (!FileExists(folder.Files(), path)) return prefs;
  TextFileReader file(folder.Files());
  file.Open(path);
  prefs.SavedLeft = LenientInteger(Characters(file.ReadLine(), NumberFirst, NumberLast));
  prefs.SavedTop = LenientInteger(Characters(file.ReadLine(), NumberFirst, NumberLast));
  // Any word but "small", including the empty word of a missing line, keeps the big display.
  prefs.BigDisplay = Word(file.ReadLine()) != "small";
  prefs.OnTop = Word(file.ReadLine()) == "ontop";
  file.Close();
  return prefs;
}

void SavePreferences(const DataFolder& folder, const Preferences& prefs) {
  TextFileWriter file(folder.Files());
  file.Rewrite(folder.File(PreferencesFileName));
  file.WriteLine("XPOS      ; " + DecimalText(prefs.SavedLeft));
  file.WriteLine("YPOS      ; " + DecimalText(prefs.SavedTop));
  file.WriteLine(prefs.BigDisplay ? "Display   ; big" : "Display   ; small");
  file.WriteLine(prefs.OnTop ? "AllOnTop  ; ontop" : "AllOnTop  ; onbottom");
  for (int line = ReservedFirst; line <= LineCount; ++line) {
    std::string key = "misc" + std::string(line < 10 ? "0" : "") + DecimalText(line);
    file.WriteLine(key + "    ;");
  }
  file.Close();
}
