#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/DataFolder.h"
#include "storage/SlotFile.h"
#include "support/ScratchDirectory.h"

// Every storage test runs on a fresh folder, reached through the POSIX file system.
class StorageTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return dir_.File(name); }

  ScratchDirectory dir_;
  DataFolder folder_{dir_.Path()};
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// The slots that storing each entry's title, then its body, leaves: entry 1 at index 0.
inline std::vector<EntrySlot> SlotsOf(const Entries& entries) {
  std::vector<EntrySlot> slots;
  for (const auto& [title, body] : entries) slots.push_back(MakeSlot(title, body));
  return slots;
}

// Writes slots as slots first, first + 1, ... of the slot file in folder.
inline void Store(const DataFolder& folder, int first, const std::vector<EntrySlot>& slots) {
  std::vector<const EntrySlot*> pointers;
  pointers.reserve(slots.size());
  for (const EntrySlot& slot : slots) pointers.push_back(&slot);
  WriteSlots(folder, first, pointers);
}

// Slot n of the slot file in folder as bytes.
inline std::string SlotBytes(const DataFolder& folder, int n) {
  return FileBytes(folder.File(SlotFileName))
      .substr(static_cast<std::size_t>(n) * SlotSize, SlotSize);
}

inline void PrintTo(const EntrySlot& slot, std::ostream* out) {
  *out << "{title " << ::testing::PrintToString(slot.title) << ", length "
       << ::testing::PrintToString(slot.length_text) << ", body "
       << ::testing::PrintToString(slot.body) << "}";
}
