/*
 * Builds Entries lists from each place a book lives, for tests to compare: the entry text file
 * through ImportText, the slot file slot by slot, and an EntryBook as it answers. FreshStart opens
 * a separate book over a throwaway view, and Numbered makes sample entries.
 */
#include "BookFixture.h"

#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"

void BookTest::OpenBook(const Entries& entries) {
  PutFile(File(EntryTextFileName), TextFileOf(entries));
  book_.OpenEntries();
}

Entries Exported(const DataFolder& folder) {
  Entries entries;
  // When ImportText yields nothing, an empty list stands in, so an unreadable file compares as no
  // entries.
  for (const EntrySlot& slot : ImportText(folder).value_or(std::vector<EntrySlot>{}))
    entries.emplace_back(slot.title, StoredBody(slot));
  return entries;
}

Entries InSlotFile(const DataFolder& folder, int count) {
  Entries entries;
  // Slots are read from 1 to count inclusive.
  for (int n = 1; n <= count; ++n) {
    EntrySlot slot = ReadSlot(folder, n);
    entries.emplace_back(slot.title, StoredBody(slot));
  }
  return entries;
}

Entries EntriesOf(const EntryBook& book) {
  Entries entries;
  for (int n = 1; n <= book.EntryCount(); ++n)
    entries.emplace_back(book.ReadTitle(n), book.ReadBody(n));
  return entries;
}

Entries FreshStart(const DataFolder& folder) {
  FakeView view;
  EntryBook book(view, folder);
  book.OpenEntries();
  return EntriesOf(book);
}

Entries BookTest::InMemory() const {
  return EntriesOf(book_);
}

Entries Numbered(int n) {
  Entries entries;
  for (int i = 1; i <= n; ++i)
    entries.emplace_back("t" + std::to_string(i), "b" + std::to_string(i));
  return entries;
}
