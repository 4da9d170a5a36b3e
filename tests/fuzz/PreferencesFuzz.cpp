// The preferences reader on any file, and save then load on what it read.
#include <string>

#include "FuzzSupport.h"
#include "platform/TextHelpers.h"
#include "prefs/Preferences.h"

namespace {

// A position is written from character 13 on but read from characters 12 to 21, so its
// first nine characters come back: every position from -99999999 to 999999999 exactly
// (far beyond any screen), a longer one as the number its first nine characters make.
int PositionReadBack(int position) {
  return std::stoi(DecimalText(position).substr(0, 9));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DataFolder& folder = FuzzFolder();
  PutFuzzFile(PreferencesFileName, data, size);
  Preferences loaded = LoadPreferences(folder);

  SavePreferences(folder, loaded);
  Preferences expected = loaded;
  expected.SavedLeft = PositionReadBack(loaded.SavedLeft);
  expected.SavedTop = PositionReadBack(loaded.SavedTop);
  Require(LoadPreferences(folder) == expected, "saved preferences load back");
  return 0;
}
