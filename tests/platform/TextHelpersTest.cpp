/*
 * Checks the text helpers against tables: the lenient reading of integers in the files, trimming
 * of blanks, cutting out characters and decimal text.
 */
#include <gtest/gtest.h>

#include "platform/TextHelpers.h"

// Hex is read after $, x, X or 0x; a sign before such a prefix gives 0, and $FFFFFFFF comes back
// as -1, so the value wraps at 32 bits. Reading stops at the first character that is not a digit
// ("12ab" is 12), and a tab before the number gives 0.
TEST(LenientInteger, ReadsWhatTheFilesHold) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"12      ", 12},
      {"  -8", -8},
      {"-8 ", 8},
      {"+7", 7},
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"$1F", 31},
      {"x1f", 31},
      {"X10", 16},
      {"0x10", 16},
      {"0X1a", 26},
      {"-0x10", 0},
      {"+$10", 0},
      {"$", 0},
      {"$FFFFFFFF", -1},
      {"0012", 12},
      {"12ab", 12},
      {"-", 0},
      {"- 5", 0},
      {"\t5", 0},
      {"1 2", 1},
      {"-2147483648", -2147483647 - 1},
      {"2147483647", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(LenientInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(Trimming, RemovesCharactersUpToSpaceAtTheEnds) {
  EXPECT_EQ(Trim(" \t\r\n a b \x01\x1f "), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\xe9 "), "\xe9");  // 8-bit characters are no blanks
  EXPECT_EQ(TrimRight("  a \r\n"), "  a");
  EXPECT_EQ(TrimRight(""), "");
}

// Characters takes positions first to last, counted from 1 and both included: 2 to 4 of abcdef is
// bcd. A last past the end is cut to the end; a first past the end or after last gives an empty
// string.
TEST(Characters, TakesThePartThatExists) {
  EXPECT_EQ(Characters("abcdef", 2, 4), "bcd");
  EXPECT_EQ(Characters("abc", 2, 10), "bc");
  EXPECT_EQ(Characters("abc", 5, 10), "");
  EXPECT_EQ(Characters("abc", 3, 2), "");
  EXPECT_EQ(DecimalText(-120), "-120");
  EXPECT_EQ(DecimalText(0), "0");
}
