// The costs that shape how the program feels: a full rewrite of the entry text file after
// every change, the import at start-up, and the cutting of bodies into lines. Run side by
// side in one process, so that their ratios, not their timings, are what to read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <vector>

#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"

namespace {

// A full book: 50 entries with bodies of 1020 characters, one line break every 60.
std::vector<EntrySlot> FullBook() {
  std::string body;
  while (body.size() < 1020) body += body.size() % 62 == 60 ? "\r\n" : "x";
  body.resize(1020);
  std::vector<EntrySlot> slots;
  for (int n = 1; n <= 50; ++n) slots.push_back(MakeSlot("Entry " + std::to_string(n), body));
  return slots;
}

void ExportBook(const std::vector<EntrySlot>& slots) {
  ExportText(DataFolder("."), "1.2", static_cast<int>(slots.size()),
             [&](int n) { return &slots[n - 1]; });
}

struct Folder {
  Folder() {
    path = std::filesystem::temp_directory_path() / ("snipcard-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
    ExportBook(slots);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
  std::vector<EntrySlot> slots = FullBook();
};

Folder& Book() {
  static Folder folder;
  return folder;
}

void BM_ExportText(benchmark::State& state) {
  const Folder& book = Book();
  for (auto _ : state) ExportBook(book.slots);
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond);

void BM_ImportText(benchmark::State& state) {
  Book();
  for (auto _ : state) benchmark::DoNotOptimize(ImportText(DataFolder(".")));
}
BENCHMARK(BM_ImportText)->Unit(benchmark::kMillisecond);

void BM_WriteAllSlots(benchmark::State& state) {
  const Folder& book = Book();
  std::vector<const EntrySlot*> slots;
  for (const EntrySlot& slot : book.slots) slots.push_back(&slot);
  for (auto _ : state) WriteSlots(DataFolder("."), 1, slots);
}
BENCHMARK(BM_WriteAllSlots)->Unit(benchmark::kMillisecond);

void BM_BodyPieces(benchmark::State& state) {
  std::string body(1020, 'x');
  for (std::size_t i = 50; i + 12 < body.size(); i += 97) body.replace(i, 12, "\r\nendbody  =");
  for (auto _ : state) benchmark::DoNotOptimize(BodyPieces(body));
}
BENCHMARK(BM_BodyPieces);

}  // namespace

BENCHMARK_MAIN();
