#include <string>

#include "BookFixture.h"
#include "platform/Unicode.h"
#include "storage/EntrySidecar.h"

namespace {

// Real texts of a support desk, and the edge of what an entry holds.
const struct {
  const char* what;
  std::string title, body;
} Texts[] = {
    {"Polish", "Dzień dobry", "Dzień dobry, łączę pozdrowienia"},
    {"Czech", "Děkuji", "Děkuji za zprávu, Řehoř"},
    {"emoji and arrows", "OK 👍🏽", "→ hotovo ✔️ 🇵🇱"},
    {"French price", "Prix", "12\u202F000 €"},
    {"combining marks", "cafe\u0301", "x\u0323\u0307"},
    {"tabs and line breaks", "Signature", "Z poważaniem,\tAnna\r\nNowak"},
    {"80 characters, a flag at the cut", std::string(78, 'a') + "🇵🇱",
     std::string(1018, 'b') + "👍🏽"},
};

}  // namespace

// Whatever is typed comes back exactly after a restart, while scard.txt holds the code page's
// form of it, which the Windows program reads.
TEST_F(BookTest, EveryLanguageComesBackExactlyAndScardTxtHoldsItsCodePageForm) {
  OpenBook({{"a", "b"}});
  Entries typed;
  for (const auto& t : Texts) {
    ASSERT_TRUE(book_.NewEntry()) << t.what;
    view_.title = t.title;
    view_.contents = t.body;
    ASSERT_TRUE(book_.SaveCurrentEntry()) << t.what;
    EXPECT_TRUE(view_.questions.empty()) << t.what;
    typed.emplace_back(t.title, t.body);
  }
  const Entries reopened = FreshStart(DataFolder(dir_.Path()));
  ASSERT_EQ(reopened.size(), typed.size() + 1);
  const Entries files = Exported();
  for (std::size_t i = 0; i < typed.size(); ++i) {
    EXPECT_EQ(reopened[i + 1], typed[i]) << Texts[i].what;
    EXPECT_EQ(FallbackOf(files[i + 1].first), FallbackOf(typed[i].first)) << Texts[i].what;
    EXPECT_EQ(FallbackOf(files[i + 1].second), FallbackOf(typed[i].second)) << Texts[i].what;
  }
  EXPECT_EQ(files[1].second, "Dzien dobry, lacze pozdrowienia");
  EXPECT_EQ(files[4].second, "12 000 €");  // U+202F as the code page's space
}

// An entry the Windows program (or an editor, or a sync tool) changed in scard.txt shows its
// new text: the sidecar's record no longer matches it. The others keep theirs, also when an
// earlier entry is deleted and they move up.
TEST_F(BookTest, AnEntryChangedInScardTxtShowsItsNewTextAndTheOthersKeepTheirs) {
  OpenBook({{"a", "b"}});
  for (const char* body : {"łączę", "Děkuji", "👍"}) {
    ASSERT_TRUE(book_.NewEntry());
    view_.title = "t";
    view_.contents = body;
    ASSERT_TRUE(book_.SaveCurrentEntry());
  }
  // Entry 3 ("Děkuji", stored as "Dekuji") edited on the Windows side.
  std::string text = FileBytes(File("scard.txt"));
  text.replace(text.find("Dekuji"), 6, "Danke!");
  PutFile(File("scard.txt"), text);
  EXPECT_EQ(FreshStart(DataFolder(dir_.Path())),
            (Entries{{"a", "b"}, {"t", "łączę"}, {"t", "Danke!"}, {"t", "👍"}}));

  FakeView view;
  EntryBook book(view, DataFolder(dir_.Path()));
  book.OpenEntries();
  view.selected = 1;
  book.SelectEntry();
  book.DeleteCurrentEntry();
  EXPECT_EQ(FreshStart(DataFolder(dir_.Path())),
            (Entries{{"a", "b"}, {"t", "Danke!"}, {"t", "👍"}}));
}

// A sidecar missing, cut at any length or scribbled over costs only the exact text of what it
// lost: each entry shows either its exact text or its code page's form, never another's.
TEST_F(BookTest, ADamagedSidecarCostsOnlyTheTextItLost) {
  OpenBook({{"a", "b"}});
  for (const char* body : {"łączę", "Děkuji", "👍"}) {
    ASSERT_TRUE(book_.NewEntry());
    view_.title = body;
    view_.contents = body;
    ASSERT_TRUE(book_.SaveCurrentEntry());
  }
  const std::string sidecar = FileBytes(File(SidecarFileName));
  const Entries exact = FreshStart(DataFolder(dir_.Path()));
  auto check = [&](const std::string& what) {
    const Entries found = FreshStart(DataFolder(dir_.Path()));
    ASSERT_EQ(found.size(), exact.size()) << what;
    for (std::size_t i = 0; i < exact.size(); ++i) {
      const bool whole = found[i] == exact[i];
      const bool fallback = found[i].first == Windows1252ToUtf8(FallbackOf(exact[i].first)) &&
                            found[i].second == Windows1252ToUtf8(FallbackOf(exact[i].second));
      EXPECT_TRUE(whole || fallback) << what << ", entry " << i + 1;
    }
  };
  std::remove(File(SidecarFileName).c_str());
  check("removed");
  for (std::size_t cut = 0; cut < sidecar.size(); cut += 7) {
    PutFile(File(SidecarFileName), sidecar.substr(0, cut));
    check("cut at " + std::to_string(cut));
  }
  for (std::size_t at = 0; at < sidecar.size(); at += 5) {
    std::string scribbled = sidecar;
    scribbled[at] = static_cast<char>(scribbled[at] ^ 0x5A);
    PutFile(File(SidecarFileName), scribbled);
    check("scribbled at " + std::to_string(at));
  }
}

// Text the code page holds whose bytes read as UTF-8 ("Ã©" is the bytes of UTF-8's "é") is
// what the user typed, not UTF-8: the file Snipcard wrote is read back in its designed form.
TEST_F(BookTest, TextWhoseBytesLookLikeUtf8ComesBackAsTyped) {
  OpenBook({{"a", "b"}});
  view_.title = "Ã©tat";
  view_.contents = "Ã©";
  ASSERT_TRUE(book_.SaveCurrentEntry());
  EXPECT_EQ(FreshStart(DataFolder(dir_.Path())), (Entries{{"Ã©tat", "Ã©"}}));
}

// A body that ends in a character whose form is a blank (U+202F, a space in the code page) is
// bound to its entry all the same: scard.txt holds the body without that blank.
TEST_F(BookTest, ABodyEndingInANarrowSpaceComesBackExactly) {
  OpenBook({{"a", "b"}});
  view_.title = "Prix";
  view_.contents = "12\u202F000\u202F";
  ASSERT_TRUE(book_.SaveCurrentEntry());
  EXPECT_EQ(FreshStart(DataFolder(dir_.Path())), (Entries{{"Prix", "12\u202F000\u202F"}}));
}
