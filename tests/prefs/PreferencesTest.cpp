#include <gtest/gtest.h>

#include "platform/IoError.h"
#include "prefs/Preferences.h"
#include "support/FaultyFileSystem.h"
#include "support/ScratchDirectory.h"

namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BigDisplay = false;
    OnTop = true;
    SavedLeft = SavedTop = 0;
  }
  ScratchDirectory dir_;
};

std::string Reserved() {
  std::string lines;
  for (int i = 5; i <= 20; ++i)
    lines += (i < 10 ? "misc0" : "misc") + std::to_string(i) + "    ;\r\n";
  return lines;
}

}  // namespace

TEST_F(PreferencesTest, SaveWritesTwentyLines) {
  BigDisplay = false;
  OnTop = true;
  SavePreferences(-8, 1200);
  EXPECT_EQ(FileBytes("scard.prf"),
            "XPOS      ; -8\r\nYPOS      ; 1200\r\nDisplay   ; small\r\nAllOnTop  ; ontop\r\n" +
                Reserved());
  BigDisplay = true;
  OnTop = false;
  SavePreferences(0, 5);
  EXPECT_EQ(
      FileBytes("scard.prf"),
      "XPOS      ; 0\r\nYPOS      ; 5\r\nDisplay   ; big\r\nAllOnTop  ; onbottom\r\n" + Reserved());
}

TEST_F(PreferencesTest, LoadReadsLinesByPosition) {
  const struct {
    const char* name;
    std::string text;
    int left, top;
    bool big, on_top;
  } cases[] = {
      {"as written",
       "XPOS      ; 12\r\nYPOS      ; 34\r\nDisplay   ; small\r\nAllOnTop  ; ontop\r\n", 12, 34,
       false, true},
      {"negative", "XPOS      ; -8\r\nYPOS      ; -20\r\n", -8, -20, true, false},
      {"capitals", "A\r\nB\r\nDisplay   ; SMALL\r\nAllOnTop  ; ONTOP\r\n", 0, 0, true, false},
      {"trailing spaces", "\r\n\r\nDisplay   ; small   \r\nAllOnTop  ; ontop  \r\n", 0, 0, false,
       true},
      {"two lines", "XPOS      ; 100\r\nYPOS      ; 200\r\n", 100, 200, true, false},
      {"short line", "XPOS ; 5\r\n", 0, 0, true, false},
      {"far away", "XPOS      ; 5000\r\n", 5000, 0, true, false},
      {"keys unchecked", "whatever  ; 7\r\nanything  ; 9\r\nfoo       ; small\r\n", 7, 9, false,
       false},
      {"empty file", "", 0, 0, true, false},
      {"lone LF", "XPOS      ; 3\nYPOS      ; 4\r\n", 3, 0, true, false},
  };
  for (const auto& c : cases) {
    PutFile("scard.prf", c.text);
    LoadPreferences();
    EXPECT_EQ(SavedLeft, c.left) << c.name;
    EXPECT_EQ(SavedTop, c.top) << c.name;
    EXPECT_EQ(BigDisplay, c.big) << c.name;
    EXPECT_EQ(OnTop, c.on_top) << c.name;
  }
}

TEST_F(PreferencesTest, NoFileGivesBigDisplayAtTheOrigin) {
  SavedLeft = 0;
  LoadPreferences();
  EXPECT_TRUE(BigDisplay);
  EXPECT_FALSE(OnTop);
  EXPECT_EQ(SavedLeft, 0);
  EXPECT_FALSE(Exists("scard.prf"));
}

TEST_F(PreferencesTest, SaveThenLoadGivesTheSameValues) {
  BigDisplay = false;
  OnTop = true;
  SavePreferences(-1234, 56789);
  BigDisplay = true;
  OnTop = false;
  LoadPreferences();
  EXPECT_EQ(SavedLeft, -1234);
  EXPECT_EQ(SavedTop, 56789);
  EXPECT_FALSE(BigDisplay);
  EXPECT_TRUE(OnTop);
}

TEST_F(PreferencesTest, FailedSaveKeepsTheOldFile) {
  SavePreferences(1, 2);
  std::string old = FileBytes("scard.prf");
  FaultyFileSystem faults;
  faults.Fail(FaultyFileSystem::Call::Write, 1, ENOSPC);
  EXPECT_THROW(SavePreferences(3, 4), IoError);
  EXPECT_EQ(FileBytes("scard.prf"), old);
  EXPECT_EQ(ListDirectory(), "scard.prf");
}
