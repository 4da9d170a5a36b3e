// The entry book's merge of another program's version of scard.txt with a command's own
// change, entry by entry, against the book as both last had it.
#include <memory>

#include "BookMessages.h"
#include "EntryBook.h"
#include "EntryMerge.h"
#include "platform/TextHelpers.h"
#include "platform/Unicode.h"
#include "storage/EntrySidecar.h"

namespace {

// Equal exactly for entries that read back alike.
std::string ContentOf(const EntrySlot& slot) {
  const std::string title = Trim(slot.title);
  return DecimalText(static_cast<long>(title.size())) + ":" + title + StoredBody(slot);
}

std::vector<MergeItem> ItemsOf(const BookStore::Slots& all, int count) {
  std::vector<MergeItem> items;
  for (int n = 1; n <= count; ++n) {
    const EntrySlot& slot = *all[static_cast<std::size_t>(n)];
    items.push_back({slot.id, ContentOf(slot)});
  }
  return items;
}

// The second of two different edits of one entry, as an entry of its own whose title says so.
BookStore::Slot OtherVersion(const EntrySlot& slot) {
  const std::string mark = OtherVersionMark;
  const std::size_t room = TitleCapacity - CodePointCount(mark);
  EntrySlot other = MakeSlot(CutToCodePoints(Trim(slot.title), room) + mark, StoredBody(slot));
  other.id = NewEntryId();
  return std::make_shared<const EntrySlot>(std::move(other));
}

}  // namespace

bool EntryBook::MergeWithOutside(const Change& mine) {
  // A version that changes again while the merge is stored is merged once more.
  constexpr int Attempts = 3;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    const BookStore::Mark mark = store_.Marked();
    ImportFindings found;
    std::vector<std::string> notices;
    State theirs;
    state_.opened = false;
    try {
      theirs = ReadBook(found, &state_, notices);
    } catch (...) {
      state_.opened = true;
      store_.ReturnTo(mark);
      throw;
    }
    state_.opened = true;

    const std::vector<MergedItem> merged =
        MergeEntryLists(ItemsOf(state_.entries, state_.count), ItemsOf(mine.all, mine.count),
                        ItemsOf(theirs.entries, theirs.count));
    Change result;
    result.all.emplace_back();  // slot 0
    int both = 0;
    for (const MergedItem& item : merged) {
      const Slots& from = item.side == MergedItem::Side::Ours ? mine.all : theirs.entries;
      const Slot& slot = At(from, static_cast<int>(item.index) + 1);
      result.all.push_back(item.conflict ? OtherVersion(*slot) : slot);
      both += item.conflict ? 1 : 0;
    }
    // Each side deleted the other's last entries: the book is never left without one, and the
    // other version, whole, loses nothing.
    if (Size(result.all) == 1)
      result.all.assign(theirs.entries.begin(), theirs.entries.begin() + theirs.count + 1);
    result.first = 1;
    result.last = result.count = Size(result.all) - 1;
    const std::uint64_t current =
        mine.current >= 1 && mine.current <= mine.count ? At(mine.all, mine.current)->id : 0;
    result.current = std::min(mine.current, result.count);
    for (int n = 1; n <= result.count; ++n)
      if (current != 0 && At(result.all, n)->id == current) result.current = n;

    BookStore::Committed done;
    try {
      done = Write(theirs, std::move(result), true, BookStore::Guard::Check);
    } catch (...) {
      store_.ReturnTo(mark);
      throw;
    }
    if (done == BookStore::Committed::ChangedOutside) continue;
    notices.push_back(std::string(MergedOutsideText) + (both > 0 ? BothEditedText(both) : ""));
    Adopt(std::move(theirs), notices);
    view_.FocusTitle();
    merged_ = true;
    return true;
  }
  ReloadFromOutside(true, true);
  return false;
}
