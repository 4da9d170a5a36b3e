#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <string>

// What the entry files hold of a text: a table of real texts, from what the code page holds
// exactly to what only its letters without their marks or "?" can stand for.
TEST(Unicode, TheFallbackIsTheCodePagesOwnCharacterOrTheLetterWithoutItsMarksOrAQuestionMark) {
  const struct {
    const char* text;
    const char* fallback;
  } cases[] = {
      {"plain ASCII, tabs\tand\r\nline breaks", "plain ASCII, tabs\tand\r\nline breaks"},
      {"Café – “quoted” €5",
       "Caf\xE9 \x96 \x93quoted\x94 \x80"
       "5"},
      {"Dzień dobry, łączę pozdrowienia", "Dzien dobry, lacze pozdrowienia"},
      {"Děkuji, Řehoř", "Dekuji, Rehor"},
      {"Győr, Łódź, Đakovo",
       "Gyor, L\xF3"
       "dz, Dakovo"},  // the code page has ó
      {"Müllerstraße",
       "M\xFCllerstra\xDF"
       "e"},
      {"e\xCC\x81 composed", "\xE9 composed"},         // e + U+0301
      {"x\xCC\xA3\xCC\x87 two marks", "x two marks"},  // x + U+0323 + U+0307
      {"12\xE2\x80\xAF"
       "000 \xE2\x82\xAC",
       "12 000 \x80"},                                      // U+202F narrow no-break space
      {"ok \xF0\x9F\x91\x8D", "ok ?"},                      // 👍
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "?"},            // 👍 with a skin tone: one
      {"\xF0\x9F\x87\xB5\xF0\x9F\x87\xB1 flag", "? flag"},  // 🇵🇱
      {"\xE2\x86\x92 \xE2\x9C\x94\xEF\xB8\x8F", "? ?"},     // → ✔️
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},                   // 日本
      {"end\x1Amark", "endmark"},
      {"bad \xC3 byte \xFF", "bad ? byte ?"},
  };
  for (const auto& c : cases) {
    const std::string fallback = FallbackOf(c.text);
    EXPECT_EQ(fallback, c.fallback) << c.text;
    EXPECT_LE(fallback.size(), CodePointCount(c.text)) << c.text;
  }
  EXPECT_TRUE(FilesHoldExactly("Caf\xC3\xA9 \xE2\x82\xAC"));
  EXPECT_FALSE(FilesHoldExactly("Dzie\xC5\x84"));
  EXPECT_FALSE(FilesHoldExactly("e\xCC\x81"));  // held as its composed form, not as typed
}

TEST(Unicode, Windows1252ReadsAsItsCharacters) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string text = Windows1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(text));
  EXPECT_EQ(CodePointCount(text), 255u);
  // Every byte but 26, which the files never hold, comes back.
  std::string back = all;
  back.erase(25, 1);
  EXPECT_EQ(FallbackOf(text), back);
  EXPECT_EQ(Windows1252ToUtf8("\x80\x81\x9F"), "\xE2\x82\xAC\xC2\x81\xC5\xB8");
}

// A cut keeps whole characters as the user sees them, counted in code points.
TEST(Unicode, ACutNeverFallsInsideACharacter) {
  const struct {
    const char* text;
    std::size_t count;
    const char* kept;
  } cases[] = {
      {"abc", 5, "abc"},
      {"abcdef", 3, "abc"},
      {"a\r\nb", 2, "a"},  // CR LF is one cluster
      {"a\r\nb", 3, "a\r\n"},
      {"ab\xC5\x82"
       "c",
       3, "ab\xC5\x82"},                              // ł is one code point
      {"abe\xCC\x81", 3, "ab"},                       // e + mark: two, kept together
      {"a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 2, "a"},  // emoji + skin tone
      {"a\xF0\x9F\x87\xB5\xF0\x9F\x87\xB1", 2, "a"},  // a flag is two code points
      {"a\xF0\x9F\x87\xB5\xF0\x9F\x87\xB1", 3, "a\xF0\x9F\x87\xB5\xF0\x9F\x87\xB1"},
      {"ab\xFF\xFE", 3, "ab\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(CutToCodePoints(c.text, c.count), c.kept) << c.text;
  EXPECT_EQ(CodePointCount("D\xC4\x9Bkuji \xF0\x9F\x91\x8D"), 8u);
}

TEST(Unicode, SearchFoldsCaseAndMarks) {
  const struct {
    const char* typed;
    const char* title;
  } cases[] = {
      {"muller",
       "M\xC3\xBCllerstra\xC3\x9F"
       "e"},
      {"strasse",
       "M\xC3\xBCllerstra\xC3\x9F"
       "e"},
      {"dekuji", "D\xC4\x9Bkuji"},
      {"D\xC4\x9AKUJI", "D\xC4\x9Bkuji"},
      {"dzien", "Dzie\xC5\x84 dobry"},
      {"e\xCC\x81t\xC3\xA9", "\xC3\x89T\xC3\x89"},
  };
  for (const auto& c : cases)
    EXPECT_NE(FoldForSearch(c.title).find(FoldForSearch(c.typed)), std::string::npos)
        << c.typed << " in " << c.title;
  EXPECT_EQ(FoldForSearch("\xE9t\xE9"), FoldForSearch("\xC3\xA9t\xC3\xA9"));  // not UTF-8
}

// What a search found, in the text itself: the characters its folded bytes come from, whole.
TEST(Unicode, AMatchOfTheFoldedTextIsFoundInTheTextItself) {
  const struct {
    const char* text;
    const char* typed;
    const char* marked;
  } cases[] = {
      {"Best regards", "REG", "Best [reg]ards"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "GR\xC3\x9CSSE",
       "[Gr\xC3\xBC\xC3\x9F"
       "e]"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "se",
       "Gr\xC3\xBC[\xC3\x9F"
       "e]"},  // half of ss
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "grus", "[Gr\xC3\xBC\xC3\x9F]e"},
      {"D\xC4\x9Bkuji", "dekuji", "[D\xC4\x9Bkuji]"},
      {"De\xCC\x8Ckuji", "de", "[De\xCC\x8C]kuji"},  // a mark of its own
      {"\xF0\x9F\x98\x80 D\xC3\xADky", "iky", "\xF0\x9F\x98\x80 D[\xC3\xADky]"},
      {"\xEF\xAC\x81le", "fil", "[\xEF\xAC\x81l]e"},  // the ligature fi
  };
  for (const auto& c : cases) {
    const std::string folded = FoldForSearch(c.text), typed = FoldForSearch(c.typed);
    const std::size_t at = folded.find(typed);
    ASSERT_NE(at, std::string::npos) << c.typed << " in " << c.text;
    const auto [first, end] = OriginOfFolded(c.text, at, typed.size());
    std::string marked = c.text;
    marked.insert(end, "]");
    marked.insert(first, "[");
    EXPECT_EQ(marked, c.marked) << c.typed << " in " << c.text;
  }
}
