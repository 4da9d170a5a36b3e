// Every command and a pick on books of 50, 1,000 and 10,000 full entries, side by side with
// the floor: the same bytes written once (the slots a command changes with one positioned
// write, the whole entry text file with write, fsync and rename). Read the ratios, not the
// timings.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "book/BookView.h"
#include "book/EntryBook.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"

namespace {

class NullView : public BookView {
 public:
  std::string TitleText() const override { return title; }
  void SetTitleText(const std::string& text) override { title = text; }
  void FocusTitle() override {}
  std::string ContentsText() const override { return contents; }
  void SetContentsText(const std::string& text) override { contents = text; }
  void FocusContents() override {}
  int UnstorableCharacters() const override { return 0; }
  std::string ClipboardText() const override { return clipboard; }
  void OfferContents() override { clipboard = contents; }
  void SetItemNumber(const std::string&) override {}
  void SetListItems(const std::vector<std::string>& titles) override { items = titles.size(); }
  void RenameListItem(int, const std::string&) override {}
  void AddListItem(const std::string&) override { ++items; }
  void InsertListItem(int, const std::string&) override { ++items; }
  void RemoveListItem(int) override { --items; }
  void SelectListItem(int index) override { selected = index; }
  int SelectedListItem() const override { return selected; }
  void ShowMessage(const std::string&) override {}
  int UnstorableClipboardCharacters() const override { return 0; }
  bool ConfirmSave(const std::string&) override { return true; }
  SaveAnswer AskToSaveChanges(const std::string&) override { return SaveAnswer::Discard; }

  std::string title, contents, clipboard;
  std::size_t items = 0;
  int selected = -1;
};

std::string FullBody() {
  std::string body;
  while (body.size() < 1020) body += body.size() % 62 == 60 ? "\r\n" : "x";
  body.resize(1020);
  return body;
}

// A folder holding a book of n full entries, the working directory while it lives.
struct Folder {
  explicit Folder(int n) {
    path = std::filesystem::temp_directory_path() /
           ("snipcard-bench-" + std::to_string(getpid()) + "-" + std::to_string(n));
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
    std::vector<EntrySlot> slots;
    for (int i = 1; i <= n; ++i)
      slots.push_back(MakeSlot("Entry " + std::to_string(i), FullBody()));
    ExportText(DataFolder("."), "1.2", n, [&](int i) { return &slots[i - 1]; });
  }
  ~Folder() {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(path);
  }
  std::filesystem::path path;
};

struct OpenBook {
  explicit OpenBook(int n) : folder(n), book(view, DataFolder(".")) {
    book.OpenEntries();
    view.clipboard = "Pasted title\r\n" + FullBody();
  }
  Folder folder;
  NullView view;
  EntryBook book;
};

void Pick(OpenBook& b, int n) {
  b.view.selected = n - 1;
  b.book.SelectEntry();
  b.book.SelectEntry();  // a pick raises the click and then the change
}

// The floor: the text file's bytes written with write, fsync and rename, and `slots` slot
// images with one positioned write.
struct Floor {
  Floor(std::size_t text_size, int slots)
      : text(text_size, 'x'), images(static_cast<std::size_t>(slots) * SlotSize, 'y') {}
  void Write() const {
    int fd = ::open("scards.dat", O_RDWR | O_CREAT, 0666);
    benchmark::DoNotOptimize(::pwrite(fd, images.data(), images.size(), SlotSize));
    ::close(fd);
    fd = ::open(".floor.new", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(".floor.new", "floor.txt");
  }
  // The same, and the folder synced after the rename, as the program does so that the
  // rename itself survives a crash of the machine.
  void WriteDurably() const {
    Write();
    int fd = ::open(".", O_RDONLY | O_DIRECTORY);
    ::fsync(fd);
    ::close(fd);
  }
  std::string text, images;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration runs the command and then its floors, each timed on its own, so that they
// meet the same moment of a noisy machine; the reported time is the command's, and the
// counters give the floor's median and the medians of the ratios to the floor and to the
// floor with the folder synced.
void Measure(benchmark::State& state, OpenBook& b, int slots, const std::function<void()>& run,
             const std::function<void()>& undo) {
  Floor floor(std::filesystem::file_size("scard.txt"), slots);
  std::vector<double> ratios, durable_ratios, floors;
  bool command_first = true;
  for (auto _ : state) {
    // Turn about, so that neither pays for what the file system's journal still owes from
    // the other.
    double command = 0, least = 0, durable = 0;
    if (command_first) command = Seconds(run);
    least = Seconds([&] { floor.Write(); });
    durable = Seconds([&] { floor.WriteDurably(); });
    if (!command_first) command = Seconds(run);
    command_first = !command_first;
    state.SetIterationTime(command);
    ratios.push_back(command / least);
    durable_ratios.push_back(command / durable);
    floors.push_back(least);
    if (undo) undo();
  }
  state.counters["floor_ms"] = Median(floors) * 1e3;
  state.counters["ratio"] = Median(ratios);
  state.counters["ratio_synced_folder"] = Median(durable_ratios);
  (void)b;
}

void BM_Save(benchmark::State& state) {
  OpenBook b(static_cast<int>(state.range(0)));
  Pick(b, 1);
  Measure(state, b, 1, [&] { b.book.SaveCurrentEntry(); }, {});
}

void BM_Paste(benchmark::State& state) {
  OpenBook b(static_cast<int>(state.range(0)));
  Measure(
      state, b, 1, [&] { b.book.PasteEntry(); }, [&] { b.book.DeleteCurrentEntry(); });
}

void BM_New(benchmark::State& state) {
  OpenBook b(static_cast<int>(state.range(0)));
  Measure(
      state, b, 1, [&] { b.book.NewEntry(); }, [&] { b.book.DeleteCurrentEntry(); });
}

// Deleting the first entry moves every later one: the most a delete writes.
void BM_DeleteFirst(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  OpenBook b(n);
  Pick(b, 1);
  Measure(
      state, b, n - 1, [&] { b.book.DeleteCurrentEntry(); },
      [&] {
        b.book.PasteEntry();
        Pick(b, 1);
      });
}

void BM_Pick(benchmark::State& state) {
  OpenBook b(static_cast<int>(state.range(0)));
  int n = 1;
  for (auto _ : state) Pick(b, n = n % b.book.EntryCount() + 1);
}

#define SIZES ->Arg(50)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Save) SIZES->UseManualTime()->Iterations(40);
BENCHMARK(BM_Paste) SIZES->UseManualTime()->Iterations(40);
BENCHMARK(BM_New)->Arg(49)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_DeleteFirst) SIZES->UseManualTime()->Iterations(40);
BENCHMARK(BM_Pick) SIZES;

}  // namespace

BENCHMARK_MAIN();
