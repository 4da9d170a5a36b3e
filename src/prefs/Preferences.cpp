#include "Preferences.h"

#include <string>

#include "platform/FileSystem.h"
#include "platform/TextFile.h"
#include "platform/TextHelpers.h"

bool BigDisplay = true;
bool OnTop = false;
int SavedLeft = 0;
int SavedTop = 0;

namespace {

constexpr long NumberFirst = 12, NumberLast = 21;
constexpr long WordFirst = 13, WordLast = 22;
constexpr int ReservedFirst = 5, LineCount = 20;

std::string Word(const std::string& line) {
  return Trim(Characters(line, WordFirst, WordLast));
}

}  // namespace

void LoadPreferences() {
  OnTop = false;
  BigDisplay = true;
  if (!FileExists(PreferencesFileName)) return;
  TextFileReader file;
  file.Open(PreferencesFileName);
  SavedLeft = LenientInteger(Characters(file.ReadLine(), NumberFirst, NumberLast));
  SavedTop = LenientInteger(Characters(file.ReadLine(), NumberFirst, NumberLast));
  BigDisplay = Word(file.ReadLine()) != "small";
  OnTop = Word(file.ReadLine()) == "ontop";
  file.Close();
}

void SavePreferences(int left, int top) {
  TextFileWriter file;
  file.Rewrite(PreferencesFileName);
  file.WriteLine("XPOS      ; " + DecimalText(left));
  file.WriteLine("YPOS      ; " + DecimalText(top));
  file.WriteLine(BigDisplay ? "Display   ; big" : "Display   ; small");
  file.WriteLine(OnTop ? "AllOnTop  ; ontop" : "AllOnTop  ; onbottom");
  for (int line = ReservedFirst; line <= LineCount; ++line) {
    std::string key = "misc" + std::string(line < 10 ? "0" : "") + DecimalText(line);
    file.WriteLine(key + "    ;");
  }
  file.Close();
}
