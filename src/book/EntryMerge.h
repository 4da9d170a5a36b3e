#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The three-way merge of two versions of the book's entry list against the version both
// sides last shared. An entry is known by its identity (0: none) and by its content, an
// opaque key that is equal exactly when two entries hold the same text.
struct MergeItem {
  std::uint64_t id = 0;
  std::string content;
};

// Where an entry of the merged list comes from: ours or theirs, at index. A conflict is the
// second of two different edits of one entry (theirs), kept as an entry of its own after ours.
struct MergedItem {
  enum class Side { Ours, Theirs };
  Side side = Side::Ours;
  std::size_t index = 0;
  bool conflict = false;
  bool operator==(const MergedItem&) const = default;
};

// Merges ours and theirs against base: entries added on either side are kept, in order (ours
// first, theirs after the entry they follow there); an entry edited on one side takes that
// edit; one deleted on one side and unchanged on the other is deleted, one deleted on one side
// and edited on the other keeps the edit. A side's entry is the base's by identity where both
// have one, else by equal content; entries both sides added alike are kept once.
std::vector<MergedItem> MergeEntryLists(const std::vector<MergeItem>& base,
                                        const std::vector<MergeItem>& ours,
                                        const std::vector<MergeItem>& theirs);
