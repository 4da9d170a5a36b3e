#include "platform/qt/BookText.h"

#include <gtest/gtest.h>

// Every character a user types or pastes reaches the book as it is, but the control
// characters that no file of the book holds.
TEST(BookText, KeepsEveryCharacterButControlCharacters) {
  const struct {
    const char* name;
    const char* utf8;
    std::string book;
    int unstorable;
  } cases[] = {
      {"code page", "café € “q”", "café € “q”", 0},
      {"Polish", "Dzień dobry, łączę", "Dzień dobry, łączę", 0},
      {"CJK", "日本 ok", "日本 ok", 0},
      {"emoji of several people joined", "\U0001F468\u200D\U0001F469\u200D\U0001F467!",
       "\U0001F468\u200D\U0001F469\u200D\U0001F467!", 0},
      {"flag", "\U0001F1E9\U0001F1EA", "\U0001F1E9\U0001F1EA", 0},
      {"letter and accent typed apart", "cafe\u0301", "cafe\u0301", 0},
      {"tabs and line breaks", "a\tb\r\nc", "a\tb\r\nc", 0},
      {"control characters",
       "a\x01"
       "b\x1a"
       "c\u0085",
       "a?b?c?", 3},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.utf8);
    EXPECT_EQ(ToBookText(text), c.book) << c.name;
    EXPECT_EQ(UnstorableCharacters(text), c.unstorable) << c.name;
    if (c.unstorable == 0) {
      EXPECT_EQ(FromBookText(c.book), text) << c.name;
    }
  }
}
