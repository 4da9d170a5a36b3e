/*
 * Checks the mapping between QString and Windows-1252 bytes: the round trip of every byte, the
 * dropping of character 26, and one question mark for each character the code page cannot hold.
 */
#include <gtest/gtest.h>

#include "platform/qt/Windows1252.h"

// Byte 81 maps to U+0081 and back; with that, every byte from 1 to 255 but 26 survives the round
// trip, while character 26 is dropped in both directions.
TEST(Windows1252, MapsTheCodePageBothWays) {
  EXPECT_EQ(FromWindows1252("caf\xe9 \x80 \x93q\x94 \x81"), QString::fromUtf8("café € “q” \u0081"));
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("café € “q” \u0081")), "caf\xe9 \x80 \x93q\x94 \x81");
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("a\x1a"
                                            "b")),
            "ab");
  EXPECT_EQ(FromWindows1252("a\x1a"
                            "b\t"),
            QStringLiteral("ab\t"));
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != 26) all += static_cast<char>(b);
  EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all);
  EXPECT_EQ(UnstorableCharacters(FromWindows1252(all)), 0);
}

// A question mark stands for each character as the user sees it, so a sequence joined with U+200D,
// a flag pair or an emoji with a skin tone counts once. A letter and a combining accent with a
// composed form in the code page become that one byte; q with U+0303 has none and becomes one "?".
// A "?" the user typed is not counted.
TEST(Windows1252, WhatTheCodePageCannotHoldIsOneQuestionMarkPerCharacterSeen) {
  const struct {
    const char* name;
    const char* utf8;
    std::string bytes;
    int unstorable;
  } cases[] = {
      {"CJK", "日本 ok", "?? ok", 2},
      {"Cyrillic and Greek", "Да αβ", "?? ??", 4},
      {"emoji outside the basic plane", "a\U0001F600b", "a?b", 1},
      {"emoji of several people joined", "\U0001F468\u200D\U0001F469\u200D\U0001F467!", "?!", 1},
      {"flag", "\U0001F1E9\U0001F1EA", "?", 1},
      {"emoji with a skin tone", "\U0001F44D\U0001F3FD", "?", 1},
      {"letter and accent typed apart", "cafe\u0301", "caf\xe9", 0},
      {"letter and a mark with no composed form", "q\u0303", "?", 1},
      {"a question mark of the user's", "why?", "why?", 0},
      {"line breaks between", "\u0416\r\n\u0416", "?\r\n?", 2},
      {"end-of-file mark beside", "\u0416\x1a\u0416", "??", 2},
  };
  for (const auto& c : cases) {
    QString text = QString::fromUtf8(c.utf8);
    EXPECT_EQ(ToWindows1252(text), c.bytes) << c.name;
    EXPECT_EQ(UnstorableCharacters(text), c.unstorable) << c.name;
  }
}
