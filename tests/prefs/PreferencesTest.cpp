/*
 * Checks saving and loading the preferences file in a data folder: the exact twenty lines written,
 * how loading reads each value by line position, the defaults when no file exists, and failures.
 * FaultyFileSystem fails the given call on the given occurrence with the given errno; a failed
 * save must leave the old file alone, and a failed load must carry the failed operation's code.
 * Each test gets its own scratch folder from the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "platform/IoError.h"
#include "prefs/Preferences.h"
#include "support/FaultyFileSystem.h"
#include "support/IoErrorCode.h"
#include "support/ScratchDirectory.h"

// Lets gtest print a Preferences value in failure messages; the tables give values in the order
// left, top, big display, on top, as the saved lines show.
void PrintTo(const Preferences& prefs, std::ostream* out) {
  *out << "{left " << prefs.SavedLeft << ", top " << prefs.SavedTop << ", "
       << (prefs.BigDisplay ? "big" : "small") << ", " << (prefs.OnTop ? "on top" : "not on top")
       << "}";
}

namespace {

using Call = FaultyFileSystem::Call;

class PreferencesTest : public ::testing::Test {
 protected:
  std::string PrefsFile() const { return dir_.File(PreferencesFileName); }

  ScratchDirectory dir_;
  // folder_ is built from dir_, so dir_ must stay declared first, since members are initialized in
  // declaration order.
  DataFolder folder_{dir_.Path()};
};

std::string Reserved() {
  std::string lines;
  for (int i = 5; i <= 20; ++i)
    lines += (i < 10 ? "misc0" : "misc") + std::to_string(i) + "    ;\r\n";
  return lines;
}

}  // namespace

// Each value line is its key padded to ten characters, then "; " and the value; the display flag
// writes big or small, the on-top flag ontop or onbottom.
TEST_F(PreferencesTest, SaveWritesTwentyLines) {
  SavePreferences(folder_, {-8, 1200, false, true});
  EXPECT_EQ(FileBytes(PrefsFile()),
            "XPOS      ; -8\r\nYPOS      ; 1200\r\nDisplay   ; small\r\nAllOnTop  ; ontop\r\n" +
                Reserved());
  SavePreferences(folder_, {0, 5, true, false});
  EXPECT_EQ(
      FileBytes(PrefsFile()),
      "XPOS      ; 0\r\nYPOS      ; 5\r\nDisplay   ; big\r\nAllOnTop  ; onbottom\r\n" + Reserved());
}

// Keys are never checked; the value is taken from a fixed column, so "XPOS ; 5" with its separator
// too early reads as 0. Words compare case-sensitively after trailing spaces are cut: SMALL means
// big. A lone LF does not end a line, so "3\nYPOS..." is the first line, read as 3, and no second
// line gives top 0. A missing display line means big; a missing on-top line means not on top.
TEST_F(PreferencesTest, LoadReadsLinesByPosition) {
  const struct {
    const char* name;
    std::string text;
    Preferences prefs;
  } cases[] = {
      {"as written",
       "XPOS      ; 12\r\nYPOS      ; 34\r\nDisplay   ; small\r\nAllOnTop  ; ontop\r\n",
       {12, 34, false, true}},
      {"negative", "XPOS      ; -8\r\nYPOS      ; -20\r\n", {-8, -20, true, false}},
      {"capitals", "A\r\nB\r\nDisplay   ; SMALL\r\nAllOnTop  ; ONTOP\r\n", {0, 0, true, false}},
      {"trailing spaces",
       "\r\n\r\nDisplay   ; small   \r\nAllOnTop  ; ontop  \r\n",
       {0, 0, false, true}},
      {"two lines", "XPOS      ; 100\r\nYPOS      ; 200\r\n", {100, 200, true, false}},
      {"short line", "XPOS ; 5\r\n", {0, 0, true, false}},
      {"far away", "XPOS      ; 5000\r\n", {5000, 0, true, false}},
      {"keys unchecked",
       "whatever  ; 7\r\nanything  ; 9\r\nfoo       ; small\r\n",
       {7, 9, false, false}},
      {"empty file", "", {0, 0, true, false}},
      {"lone LF", "XPOS      ; 3\nYPOS      ; 4\r\n", {3, 0, true, false}},
  };
  for (const auto& c : cases) {
    PutFile(PrefsFile(), c.text);
    EXPECT_EQ(LoadPreferences(folder_), c.prefs) << c.name;
  }
}

// A load with no file creates nothing in the folder.
TEST_F(PreferencesTest, NoFileGivesBigDisplayAtTheOrigin) {
  EXPECT_EQ(LoadPreferences(folder_), (Preferences{0, 0, true, false}));
  EXPECT_EQ(ListDirectory(dir_.Path()), "");
}

TEST_F(PreferencesTest, SaveThenLoadGivesTheSameValues) {
  const Preferences cases[] = {
      {-1234, 56789, false, true},
      {0, 0, true, false},
      {123456789, -99999999, true, true},  // nine characters: all the line holds
      {7, -7, false, false},
  };
  for (const auto& prefs : cases) {
    SavePreferences(folder_, prefs);
    EXPECT_EQ(LoadPreferences(folder_), prefs);
  }
}

// Each case fails the first call of one kind; ENOSPC gives code 101, EACCES code 5, and other
// errors their negated errno.
TEST_F(PreferencesTest, FailedSaveKeepsTheOldFile) {
  SavePreferences(folder_, {1, 2, true, false});
  std::string old = FileBytes(PrefsFile());
  const struct {
    Call call;
    int error;
    int code;
  } cases[] = {
      {Call::Write, ENOSPC, 101},
      {Call::Sync, EIO, -EIO},
      {Call::Rename, EACCES, 5},
  };
  for (const auto& c : cases) {
    FaultyFileSystem faults;
    faults.Fail(c.call, 1, c.error);
    DataFolder failing(dir_.Path(), faults);
    EXPECT_EQ(IoErrorCodeOf([&] {
                SavePreferences(failing, {3, 4, false, true});
              }),
              c.code)
        << c.error;
    EXPECT_EQ(FileBytes(PrefsFile()), old) << c.error;
    // No temporary file is left beside the preferences file after the failure.
    EXPECT_EQ(ListDirectory(dir_.Path()), PreferencesFileName) << c.error;
  }
}

TEST_F(PreferencesTest, FailedLoadCarriesTheFailedOperationsCode) {
  SavePreferences(folder_, {1, 2, true, false});
  const struct {
    Call call;
    int error;
    int code;
  } cases[] = {
      {Call::Open, EACCES, 5},
      {Call::Read, EIO, -EIO},
  };
  for (const auto& c : cases) {
    FaultyFileSystem faults;
    faults.Fail(c.call, 1, c.error);
    DataFolder failing(dir_.Path(), faults);
    try {
      LoadPreferences(failing);
      ADD_FAILURE() << "no error for " << c.error;
    } catch (const IoError& e) {
      EXPECT_EQ(e.Code(), c.code) << c.error;
      // The detail is the file name, " in ", the folder path and the system's text for the errno.
      EXPECT_EQ(e.Detail(), "scard.prf in " + dir_.Path() + ": " + std::strerror(c.error));
    }
  }
}
