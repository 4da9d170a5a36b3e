// The costs that shape how the program feels: a full rewrite of the entry text file after
// every change, the import and the slot file's check or rebuild at start-up, and the cutting
// of bodies into lines, on books of 50 and 10,000 full entries. Run side by side in one
// process, so that their ratios, not their timings, are what to read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"

namespace {

// A full book: n entries with bodies of 1020 characters, one line break every 60.
std::vector<EntrySlot> FullBook(int n) {
  std::string body;
  while (body.size() < 1020) body += body.size() % 62 == 60 ? "\r\n" : "x";
  body.resize(1020);
  std::vector<EntrySlot> slots;
  for (int i = 1; i <= n; ++i) slots.push_back(MakeSlot("Entry " + std::to_string(i), body));
  return slots;
}

void ExportBook(const std::vector<EntrySlot>& slots) {
  ExportText(DataFolder("."), "1.2", static_cast<int>(slots.size()),
             [&](int n) { return &slots[n - 1]; });
}

// A folder holding a book of n entries, in both files; the working directory once chosen.
struct Folder {
  explicit Folder(int n) : slots(FullBook(n)) {
    path = std::filesystem::temp_directory_path() /
           ("snipcard-bench-" + std::to_string(getpid()) + "-" + std::to_string(n));
    std::filesystem::create_directories(path);
    Enter();
    ExportBook(slots);
    for (const EntrySlot& slot : slots) pointers.push_back(&slot);
    WriteSlots(DataFolder("."), 1, pointers);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  void Enter() const { std::filesystem::current_path(path); }
  std::filesystem::path path;
  std::vector<EntrySlot> slots;
  std::vector<const EntrySlot*> pointers;
};

const Folder& Book(int n) {
  static std::map<int, std::unique_ptr<Folder>> folders;
  auto& folder = folders[n];
  if (!folder) folder = std::make_unique<Folder>(n);
  folder->Enter();
  return *folder;
}

void BM_ExportText(benchmark::State& state) {
  const Folder& book = Book(static_cast<int>(state.range(0)));
  for (auto _ : state) ExportBook(book.slots);
}
BENCHMARK(BM_ExportText)->Arg(50)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ImportText(benchmark::State& state) {
  Book(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ImportText(DataFolder(".")));
}
BENCHMARK(BM_ImportText)->Arg(50)->Arg(10000)->Unit(benchmark::kMillisecond);

// The start after a run that ended well: every slot compared with the file, nothing written.
void BM_CheckAllSlots(benchmark::State& state) {
  const Folder& book = Book(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ReplacedSlots replaced;
    WriteSlots(DataFolder("."), 1, book.pointers, &replaced);
  }
}
BENCHMARK(BM_CheckAllSlots)->Arg(50)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteAllSlots(benchmark::State& state) {
  const Folder& book = Book(static_cast<int>(state.range(0)));
  for (auto _ : state) WriteSlots(DataFolder("."), 1, book.pointers);
}
BENCHMARK(BM_WriteAllSlots)->Arg(50)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BodyPieces(benchmark::State& state) {
  std::string body(1020, 'x');
  for (std::size_t i = 50; i + 12 < body.size(); i += 97) body.replace(i, 12, "\r\nendbody  =");
  for (auto _ : state) benchmark::DoNotOptimize(BodyPieces(body));
}
BENCHMARK(BM_BodyPieces);

}  // namespace

BENCHMARK_MAIN();
