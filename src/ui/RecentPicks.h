#pragma once

#include <cstddef>
#include <vector>

// The entries picked most recently, newest first, by their numbers, at most Kept of them.
// They follow the book as entries come and go, so that each stays the entry it was.
class RecentPicks {
 public:
  static constexpr std::size_t Kept = 30;

  // Entry n was picked: it leads, once.
  void Picked(int n);
  // An entry was put in as entry n: n and the later ones move one up.
  void Inserted(int n);
  // Entry n is gone: it is dropped, and the later ones move one down.
  void Removed(int n);
  // The book was read anew: its numbers say nothing of the entries picked before.
  void Clear() { newest_.clear(); }

  const std::vector<int>& Newest() const { return newest_; }

 private:
  std::vector<int> newest_;
};
