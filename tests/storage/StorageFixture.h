#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "storage/EntryState.h"
#include "support/ScratchDirectory.h"

// Every storage test runs in a fresh working directory with the counters at their start.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EntryCount = 0;
    CurrentEntry = 1;
    Revision = "1.2";
  }

  // Stores the entries as the book does: title, then body, for entries 1 to N.
  void Store(const std::vector<std::pair<std::string, std::string>>& entries);

  ScratchDirectory dir_;
};
