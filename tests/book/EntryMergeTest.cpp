// The three-way merge of entry lists, on lists written as letters: each letter an entry whose
// identity is the letter and whose content is the letter plus its version digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book/EntryMerge.h"

namespace {

// "a b2 c" is three entries: a, b in version 2, c. An entry written "=b2" has no identity.
std::vector<MergeItem> List(const std::string& text) {
  std::vector<MergeItem> items;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    MergeItem item;
    if (word[0] == '=') {
      word.erase(0, 1);
    } else {
      item.id = static_cast<std::uint64_t>(word[0]);
    }
    item.content = word;
    items.push_back(item);
  }
  return items;
}

// The merged list in the same letters; a conflict's second entry is marked with "!".
std::string Merged(const std::string& base, const std::string& ours, const std::string& theirs) {
  const std::vector<MergeItem> o = List(ours), t = List(theirs);
  std::string out;
  for (const MergedItem& item : MergeEntryLists(List(base), o, t)) {
    if (!out.empty()) out += ' ';
    const MergeItem& from = item.side == MergedItem::Side::Ours ? o[item.index] : t[item.index];
    out += (item.conflict ? "!" : "") + from.content;
  }
  return out;
}

struct Case {
  const char* name;
  const char* base;
  const char* ours;
  const char* theirs;
  const char* merged;
};

const Case Cases[] = {
    {"nothing changed", "a b c", "a b c", "a b c", "a b c"},
    {"added on ours at the end", "a b", "a b c", "a b", "a b c"},
    {"added on both, theirs after the entry it follows", "a b", "a b c", "a b d", "a b d c"},
    {"added on theirs in the middle", "a b c", "a b c", "a d b c", "a d b c"},
    {"added on theirs at the start", "a b", "a b", "d a b", "d a b"},
    {"added on theirs after an entry ours deleted", "a b c", "a c", "a b d c", "a d c"},
    {"edited on ours", "a b c", "a b2 c", "a b c", "a b2 c"},
    {"edited on theirs", "a b c", "a b c", "a b2 c", "a b2 c"},
    {"edited on both alike", "a b c", "a b2 c", "a b2 c", "a b2 c"},
    {"edited on both differently", "a b c", "a b2 c", "a b3 c", "a b2 !b3 c"},
    {"deleted on ours, unchanged on theirs", "a b c", "a c", "a b c", "a c"},
    {"deleted on theirs, unchanged on ours", "a b c", "a b c", "a c", "a c"},
    {"deleted on both", "a b c", "a c", "a c", "a c"},
    {"deleted on ours, edited on theirs", "a b c", "a c", "a b2 c", "a b2 c"},
    {"deleted on theirs, edited on ours", "a b c", "a b2 c", "a c", "a b2 c"},
    {"edits and deletes on both sides", "a b c d e", "a b2 d e f", "b c3 d e4 g", "b2 c3 d e4 g f"},
    {"the same entry added on both", "a", "a n", "a n", "a n"},
    {"the same identity added differently on both", "a", "a n1", "a n2", "a n1 !n2"},
    {"everything deleted on theirs", "a b", "a b", "", ""},
    {"a book begun on both", "", "a", "b", "b a"},
    // Without identities, entries are the base's by equal content.
    {"by content: edited on theirs", "=a =b =c", "=a =b =c", "=a =b2 =c", "a b2 c"},
    {"by content: deleted on theirs", "=a =b =c", "=a =b =c =d", "=a =c", "a c d"},
    {"by content: two alike, one deleted on ours", "=n =n =x", "=n =x", "=n =n =x =y", "n x y"},
    // An identity that the base does not know falls back to content.
    {"an identity of another machine", "=a =b", "a b c", "=a =b", "a b c"},
};

TEST(EntryMergeTest, MergesByEntryAgainstTheSharedVersion) {
  for (const Case& c : Cases) EXPECT_EQ(Merged(c.base, c.ours, c.theirs), c.merged) << c.name;
}

TEST(EntryMergeTest, SwappingTheSidesKeepsTheSameEntries) {
  // The order may differ, the entries kept may not.
  for (const Case& c : Cases) {
    std::vector<std::string> one, other;
    const std::vector<MergeItem> o = List(c.ours), t = List(c.theirs);
    for (const MergedItem& item : MergeEntryLists(List(c.base), o, t))
      one.push_back((item.side == MergedItem::Side::Ours ? o : t)[item.index].content);
    for (const MergedItem& item : MergeEntryLists(List(c.base), t, o))
      other.push_back((item.side == MergedItem::Side::Ours ? t : o)[item.index].content);
    std::sort(one.begin(), one.end());
    std::sort(other.begin(), other.end());
    EXPECT_EQ(one, other) << c.name;
  }
}

}  // namespace
