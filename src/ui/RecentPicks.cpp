/*
 * Keeps picked entry numbers, newest first, and renumbers them as entries are inserted or removed.
 */
#include "RecentPicks.h"

#include <algorithm>

void RecentPicks::Picked(int n) {
  auto at = std::find(newest_.begin(), newest_.end(), n);
  if (at == newest_.end()) {
    if (newest_.size() == Kept) newest_.pop_back();
    at = newest_.insert(newest_.end(), n);
  }
  // The rotation moves n to the front: picking 2 in [4,7,2] gives [2,4,7].
  std::rotate(newest_.begin(), at, at + 1);
}

void RecentPicks::Inserted(int n) {
  for (int& picked : newest_)
    if (picked >= n) ++picked;
}

void RecentPicks::Removed(int n) {
  std::erase(newest_, n);
  for (int& picked : newest_)
    if (picked > n) --picked;
}
