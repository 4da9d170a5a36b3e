#include "EntryMerge.h"

#include <string_view>
#include <unordered_map>

namespace {

constexpr std::size_t None = static_cast<std::size_t>(-1);

// For each entry of side, the entry of targets it is: by identity where both have one, then
// by equal content among the targets still free, in order. None where there is no such entry.
std::vector<std::size_t> Match(const std::vector<const MergeItem*>& targets,
                               const std::vector<const MergeItem*>& side) {
  std::vector<std::size_t> match(side.size(), None);
  std::vector<bool> taken(targets.size(), false);
  std::unordered_map<std::uint64_t, std::size_t> by_id;
  for (std::size_t t = 0; t < targets.size(); ++t)
    if (targets[t]->id != 0) by_id.emplace(targets[t]->id, t);
  for (std::size_t s = 0; s < side.size(); ++s) {
    if (side[s]->id == 0) continue;
    auto found = by_id.find(side[s]->id);
    if (found == by_id.end() || taken[found->second]) continue;
    match[s] = found->second;
    taken[found->second] = true;
  }
  // The free targets of each content, in order, and how many of them are used up.
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_content;
  for (std::size_t t = 0; t < targets.size(); ++t)
    if (!taken[t]) by_content[targets[t]->content].push_back(t);
  std::unordered_map<std::string_view, std::size_t> used;
  for (std::size_t s = 0; s < side.size(); ++s) {
    if (match[s] != None) continue;
    auto found = by_content.find(side[s]->content);
    if (found == by_content.end()) continue;
    std::size_t& next = used[side[s]->content];
    if (next < found->second.size()) match[s] = found->second[next++];
  }
  return match;
}

std::vector<const MergeItem*> Pointers(const std::vector<MergeItem>& items) {
  std::vector<const MergeItem*> pointers;
  pointers.reserve(items.size());
  for (const MergeItem& item : items) pointers.push_back(&item);
  return pointers;
}

}  // namespace

std::vector<MergedItem> MergeEntryLists(const std::vector<MergeItem>& base,
                                        const std::vector<MergeItem>& ours,
                                        const std::vector<MergeItem>& theirs) {
  using Side = MergedItem::Side;
  const std::vector<const MergeItem*> base_items = Pointers(base);
  const std::vector<std::size_t> ours_base = Match(base_items, Pointers(ours));
  const std::vector<std::size_t> theirs_base = Match(base_items, Pointers(theirs));
  std::vector<std::size_t> base_ours(base.size(), None), base_theirs(base.size(), None);
  for (std::size_t i = 0; i < ours.size(); ++i)
    if (ours_base[i] != None) base_ours[ours_base[i]] = i;
  for (std::size_t j = 0; j < theirs.size(); ++j)
    if (theirs_base[j] != None) base_theirs[theirs_base[j]] = j;

  // An entry both sides added is one entry: ours's additions matched with theirs's.
  std::vector<std::size_t> ours_added, theirs_added;
  std::vector<const MergeItem*> ours_added_items, theirs_added_items;
  for (std::size_t i = 0; i < ours.size(); ++i)
    if (ours_base[i] == None) ours_added.push_back(i), ours_added_items.push_back(&ours[i]);
  for (std::size_t j = 0; j < theirs.size(); ++j)
    if (theirs_base[j] == None) theirs_added.push_back(j), theirs_added_items.push_back(&theirs[j]);
  std::vector<std::size_t> theirs_of_ours(ours.size(), None);
  const std::vector<std::size_t> paired = Match(ours_added_items, theirs_added_items);
  for (std::size_t k = 0; k < paired.size(); ++k)
    if (paired[k] != None) theirs_of_ours[ours_added[paired[k]]] = theirs_added[k];

  // Ours gives the order; each of its entries stands for what the merge keeps of it, and
  // theirs's entries that it stands for are placed there.
  std::vector<std::vector<MergedItem>> at_ours(ours.size());
  std::vector<std::size_t> placed(theirs.size(), None);
  for (std::size_t i = 0; i < ours.size(); ++i) {
    std::vector<MergedItem>& kept = at_ours[i];
    const std::size_t b = ours_base[i];
    const std::size_t j = b != None ? base_theirs[b] : theirs_of_ours[i];
    if (j != None) placed[j] = i;
    if (b != None && j == None) {
      // Deleted on their side: gone unless edited on ours.
      if (ours[i].content != base[b].content) kept.push_back({Side::Ours, i, false});
      continue;
    }
    if (j == None || ours[i].content == theirs[j].content) {
      kept.push_back({Side::Ours, i, false});
      continue;
    }
    const bool ours_edited = b == None || ours[i].content != base[b].content;
    const bool theirs_edited = b == None || theirs[j].content != base[b].content;
    if (!theirs_edited) {
      kept.push_back({Side::Ours, i, false});
    } else if (!ours_edited) {
      kept.push_back({Side::Theirs, j, false});
    } else {
      kept.push_back({Side::Ours, i, false});
      kept.push_back({Side::Theirs, j, true});
    }
  }

  // Theirs's entries that ours does not stand for go after the entry they follow there.
  std::vector<MergedItem> first;
  std::vector<std::vector<MergedItem>> after(ours.size());
  std::size_t anchor = None;
  for (std::size_t j = 0; j < theirs.size(); ++j) {
    if (placed[j] != None) {
      anchor = placed[j];
      continue;
    }
    const std::size_t b = theirs_base[j];
    // Deleted on our side and unchanged on theirs: gone.
    if (b != None && theirs[j].content == base[b].content) continue;
    (anchor == None ? first : after[anchor]).push_back({Side::Theirs, j, false});
  }

  std::vector<MergedItem> merged = std::move(first);
  for (std::size_t i = 0; i < ours.size(); ++i) {
    merged.insert(merged.end(), at_ours[i].begin(), at_ours[i].end());
    merged.insert(merged.end(), after[i].begin(), after[i].end());
  }
  return merged;
}
