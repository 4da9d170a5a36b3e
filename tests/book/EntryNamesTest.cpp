#include "book/EntryNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One book of titles as stored (Windows-1252, trailing blanks as the slot file may keep them),
// and what each text names in it: the rules apply in order, and only one entry is a name.
TEST(EntryNames, EachRuleAppliesOnlyWhenTheOnesBeforeItFindNothing) {
  const std::vector<std::string> titles = {
      "Postal address  ",  // 1
      "Signature",         // 2
      "Signature long",    // 3
      "Gr\xfc\xdf\x65",    // 4: Grüße
      "\xc4rger",          // 5: Ärger
      "sig",               // 6
      "Twice",             // 7
      "twice",             // 8
      "Twice",             // 9
      "#2",                // 10
      "\x8akoda",          // 11: Škoda
  };
  const struct {
    const char* text;
    std::vector<int> named;
  } cases[] = {
      {"Postal address", {1}},  // trimmed title, exactly
      {"Signature", {2}},       // exact beats the longer title that contains it
      {"sig", {6}},             // exact beats two that contain it
      {"SIG", {6}},             // one equal ignoring case beats those containing it
      {"signature LONG", {3}},  // ignoring case
      {"long", {3}},            // the one title containing it
      {"natur", {2, 3}},        // several contain it: no name
      {"gr\xdc\xdf"
       "e",
       {4}},            // Latin-1 letters ignore case too
      {"\xe4rg", {5}},  // and so does the containing rule
      {"\x9a"
       "KODA",
       {11}},                // the letters the code page adds
      {"Twice", {7, 9}},     // the same title twice: exact, but no one entry
      {"TWICE", {7, 8, 9}},  // several equal ignoring case
      {"#2", {2}},           // a number, before any title
      {"#11", {11}},
      {"#0", {}},
      {"#12", {}},
      {"#", {10}},        // no number: the one title containing it
      {"#2x", {}},        // not a number: a text, and no title holds it
      {"address  ", {}},  // the text is not trimmed
      {"nowhere", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(EntriesNamed(titles, c.text), c.named) << c.text;
}

TEST(EntryNames, ANameForgivesCaseAndMarks) {
  const std::vector<std::string> titles{
      "M\xC3\xBCllerstra\xC3\x9F"
      "e",
      "D\xC4\x9Bkuji"};
  EXPECT_EQ(EntriesNamed(titles, "muller"), std::vector<int>{1});
  EXPECT_EQ(EntriesNamed(titles, "STRASSE"), std::vector<int>{1});
  EXPECT_EQ(EntriesNamed(titles, "dekuji"), std::vector<int>{2});
  EXPECT_EQ(EntriesNamed(titles, "D\xC4\x9AKUJI"), std::vector<int>{2});
  EXPECT_EQ(TrimmedTitle("\t  a b \r\n"), "a b");
  EXPECT_EQ(TrimmedTitle("   "), "");
}
