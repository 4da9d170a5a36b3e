/*
 * Turns a text into entry numbers in four stages, stopping at the first that finds anything: a
 * "#N" number, then trimmed titles equal to the text, then equal after FoldForSearch, then
 * containing it after folding. Where does each title scan and gives 1-based numbers in title
 * order.
 */
#include "EntryNames.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "platform/Unicode.h"

namespace {

std::string Folded(std::string_view text) {
  return FoldForSearch(text);
}

std::vector<int> Where(const std::vector<std::string>& titles,
                       const std::function<bool(const std::string&)>& matches) {
  std::vector<int> found;
  for (std::size_t i = 0; i < titles.size(); ++i)
    if (matches(titles[i])) found.push_back(static_cast<int>(i) + 1);
  return found;
}

}  // namespace

std::string TrimmedTitle(std::string_view title) {
  // Every byte up to 32 counts as blank, while bytes of 0x80 and above never do, so multi-byte
  // UTF-8 characters are left whole.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!title.empty() && blank(title.front())) title.remove_prefix(1);
  while (!title.empty() && blank(title.back())) title.remove_suffix(1);
  return std::string(title);
}

std::vector<int> EntriesNamed(const std::vector<std::string>& titles, std::string_view text) {
  const int count = static_cast<int>(titles.size());
  // "#" alone is searched as a title, and so is "#3x", since from_chars stops before the "x" and
  // last is not end.
  if (text.size() > 1 && text[0] == '#') {
    int n = 0;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data() + 1, end, n);
    if (error == std::errc() && last == end) {
      // With 5 titles, "#2" gives {2}, while "#9", "#0" and "#-1" (from_chars takes the minus)
      // give nothing, without searching the titles.
      if (n >= 1 && n <= count) return {n};
      return {};
    }
  }
  std::vector<std::string> trimmed;
  trimmed.reserve(titles.size());
  for (const std::string& title : titles) trimmed.push_back(TrimmedTitle(title));
  std::vector<int> found = Where(trimmed, [&](const std::string& t) { return t == text; });
  // Empty text stops here, so it matches only titles that trim to nothing and never reaches the
  // case-blind stages.
  if (!found.empty() || text.empty()) return found;
  const std::string wanted = Folded(text);
  found = Where(trimmed, [&](const std::string& t) { return Folded(t) == wanted; });
  if (!found.empty()) return found;
  return Where(trimmed,
               [&](const std::string& t) { return Folded(t).find(wanted) != std::string::npos; });
}
