#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "storage/SlotFile.h"
#include "support/ScratchDirectory.h"

// Every storage test runs in a fresh working directory.
class StorageTest : public ::testing::Test {
 protected:
  ScratchDirectory dir_;
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// The slots that storing each entry's title, then its body, leaves: entry 1 at index 0.
inline std::vector<EntrySlot> SlotsOf(const Entries& entries) {
  std::vector<EntrySlot> slots;
  for (const auto& [title, body] : entries) slots.push_back(MakeSlot(title, body));
  return slots;
}

// Writes slots as slots first, first + 1, ... of the slot file.
inline void Store(int first, const std::vector<EntrySlot>& slots) {
  std::vector<const EntrySlot*> pointers;
  for (const EntrySlot& slot : slots) pointers.push_back(&slot);
  WriteSlots(first, pointers);
}

// Slot n of the slot file as bytes.
inline std::string SlotBytes(int n) {
  return FileBytes(SlotFileName).substr(n * SlotSize, SlotSize);
}

inline void PrintTo(const EntrySlot& slot, std::ostream* out) {
  *out << "{title " << ::testing::PrintToString(slot.title) << ", length "
       << ::testing::PrintToString(slot.length_text) << ", body "
       << ::testing::PrintToString(slot.body) << "}";
}
