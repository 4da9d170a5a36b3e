// The entry book's merge of another program's version of scard.txt with a command's own
// change, and of the conflict copies sync tools leave, entry by entry, against the book as both
// last had it.
#include <map>
#include <memory>
#include <set>

#include "BookMessages.h"
#include "EntryBook.h"
#include "EntryMerge.h"
#include "platform/ControlCharacters.h"
#include "platform/IoError.h"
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

BookStore::Slots SlotsOf(std::vector<EntrySlot> slots) {
  BookStore::Slots all{nullptr};
  for (EntrySlot& slot : slots) all.push_back(std::make_shared<const EntrySlot>(std::move(slot)));
  return all;
}

// With no version both sides shared, an entry of the copy that the book holds under the same
// title, differently, and that no other entry of the copy matches, is taken for the same entry:
// both edits are kept rather than the copy's shown as an entry of no relation.
void PairByTitle(const BookStore::Slots& ours, int count, BookStore::Slots& theirs) {
  std::set<std::uint64_t> ids;
  std::set<std::string> contents;
  for (std::size_t j = 1; j < theirs.size(); ++j) {
    ids.insert(theirs[j]->id);
    contents.insert(ContentOf(*theirs[j]));
  }
  std::map<std::string, std::vector<const EntrySlot*>> by_title;
  for (int n = 1; n <= count; ++n) {
    const EntrySlot& slot = *ours[static_cast<std::size_t>(n)];
    if (!ids.count(slot.id) && !contents.count(ContentOf(slot)))
      by_title[Trim(slot.title)].push_back(&slot);
  }
  std::set<std::string> book_contents;
  std::set<std::uint64_t> book_ids;
  for (int n = 1; n <= count; ++n) {
    book_contents.insert(ContentOf(*ours[static_cast<std::size_t>(n)]));
    book_ids.insert(ours[static_cast<std::size_t>(n)]->id);
  }
  for (std::size_t j = 1; j < theirs.size(); ++j) {
    const EntrySlot& slot = *theirs[j];
    if (book_ids.count(slot.id) || book_contents.count(ContentOf(slot))) continue;
    auto found = by_title.find(Trim(slot.title));
    if (found == by_title.end() || found->second.size() != 1) continue;
    EntrySlot paired = slot;
    paired.id = found->second.front()->id;
    theirs[j] = std::make_shared<const EntrySlot>(std::move(paired));
    by_title.erase(found);
  }
}

// The base's entries that the copy still holds, by identity or content: an entry the copy lacks
// may be one it deleted or one added after it was made, and is kept.
std::vector<MergeItem> BaseTheCopyHolds(const BookStore::Slots& base, int base_count,
                                        const BookStore::Slots& copy) {
  std::set<std::uint64_t> ids;
  std::set<std::string> contents;
  for (std::size_t j = 1; j < copy.size(); ++j) {
    if (copy[j]->id != 0) ids.insert(copy[j]->id);
    contents.insert(ContentOf(*copy[j]));
  }
  std::vector<MergeItem> held;
  for (const MergeItem& item : ItemsOf(base, base_count))
    if ((item.id != 0 && ids.count(item.id)) || contents.count(item.content)) held.push_back(item);
  return held;
}

bool Earlier(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// The version to merge a copy against. Sync tools keep the older of two versions as the copy,
// so a copy written after the base was can have come from it, and the base is the version both
// shared: what the copy lacks of it, the copy deleted. A copy from before the base (the winner
// of its conflict read already) is no descendant of it: it adds and edits, and deletes nothing.
std::vector<MergeItem> BaseForCopy(const BookStore::Slots& base, int base_count,
                                   std::optional<timespec> base_written,
                                   std::optional<timespec> copy_written,
                                   const BookStore::Slots& copy) {
  if (base_count < 1) return {};
  if (base_written && copy_written && Earlier(*base_written, *copy_written))
    return ItemsOf(base, base_count);
  return BaseTheCopyHolds(base, base_count, copy);
}

}  // namespace

bool EntryBook::HasCopiesToMerge() const {
  if (!merge_) return false;
  for (const std::string& name : store_.TextCopies())
    if (!told_copies_.count(name)) return true;
  return false;
}

void EntryBook::MergeConflictCopies(State& book, const Slots& base,
                                    std::optional<timespec> base_written,
                                    std::vector<std::string>& notices) {
  std::vector<MergedCopy> copies;
  int both = 0;
  for (const std::string& name : store_.TextCopies()) {
    if (told_copies_.count(name)) continue;
    std::vector<EntrySlot> read;
    try {
      if (!store_.ReadCopy(name, read) || read.empty()) continue;
    } catch (const IoError&) {
      continue;  // named as a copy Snipcard does not read
    }
    Slots theirs = SlotsOf(std::move(read));
    const int base_count = Size(base) - 1;
    if (base_count < 1) PairByTitle(book.entries, book.count, theirs);
    const std::vector<MergedItem> merged = MergeEntryLists(
        BaseForCopy(base, base_count, base_written, store_.CopyWrittenAt(name), theirs),
        ItemsOf(book.entries, book.count), ItemsOf(theirs, Size(theirs) - 1));
    Change result;
    result.all.emplace_back();  // slot 0
    std::set<std::string> held;
    std::set<std::uint64_t> ids;
    for (int n = 1; n <= book.count; ++n) held.insert(ContentOf(*At(book.entries, n)));
    bool changed = false;
    for (const MergedItem& item : merged) {
      const bool ours = item.side == MergedItem::Side::Ours;
      Slot slot = At(ours ? book.entries : theirs, static_cast<int>(item.index) + 1);
      if (item.conflict) {
        slot = OtherVersion(*slot);
        // A copy merged before, but not moved aside, gives no second other version.
        if (held.count(ContentOf(*slot))) continue;
        ++both;
      } else if (slot->id == 0 || ids.count(slot->id)) {
        EntrySlot fresh = *slot;
        fresh.id = NewEntryId();
        slot = std::make_shared<const EntrySlot>(std::move(fresh));
      }
      ids.insert(slot->id);
      changed = changed || !ours;
      result.all.push_back(std::move(slot));
    }
    changed = changed || Size(result.all) - 1 != book.count;
    if (changed && Size(result.all) > 1) {
      const int shown = book.current >= 1 && book.current <= book.count ? book.current : 1;
      const std::uint64_t current = At(book.entries, shown)->id;
      result.first = 1;
      result.last = result.count = Size(result.all) - 1;
      result.current = std::min(book.current, result.count);
      for (int n = 1; n <= result.count; ++n)
        if (At(result.all, n)->id == current) result.current = n;
      (void)Write(book, std::move(result), true, BookStore::Guard::None);
    }
    const std::string moved = store_.MoveCopyAside(name);
    if (moved.empty()) told_copies_.insert(name);
    copies.push_back({EscapeControls(name), EscapeControls(moved), changed});
  }
  if (copies.empty()) return;
  notices.push_back(MergedCopiesText(copies) + (both > 0 ? BothEditedText(both) : ""));
}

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
