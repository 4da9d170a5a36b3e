// Every command and a pick on books of 50, 1,000 and 10,000 full entries, side by side with
// the floor: the same bytes written once (the slots a command changes with one positioned
// write, the whole entry text file with write, fsync and rename). Read the ratios, not the
// timings.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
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
  void RemoveListItem(int) override { --items; }
  void SelectListItem(int index) override { selected = index; }
  int SelectedListItem() const override { return selected; }
  void ShowMessage(const std::string&) override {}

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
    ExportText("1.2", n, [&](int i) { return &slots[i - 1]; });
  }
  ~Folder() {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(path);
  }
  std::filesystem::path path;
};

struct OpenBook {
  explicit OpenBook(int n) : folder(n), book(view) {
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

void BM_Save(benchmark::State& state) {
  OpenBook b(static_cast<int>(state.range(0)));
  Pick(b, 1);
  for (auto _ : state) b.book.SaveCurrentEntry();
}

void BM_Paste(benchmark::State& state) {
  OpenBook b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    b.book.PasteEntry();
    state.PauseTiming();
    b.book.DeleteCurrentEntry();
    state.ResumeTiming();
  }
}

void BM_New(benchmark::State& state) {
  OpenBook b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    b.book.NewEntry();
    state.PauseTiming();
    b.book.DeleteCurrentEntry();
    state.ResumeTiming();
  }
}

// Deleting the first entry moves every later one: the most a delete writes.
void BM_DeleteFirst(benchmark::State& state) {
  OpenBook b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    b.book.PasteEntry();
    Pick(b, 1);
    state.ResumeTiming();
    b.book.DeleteCurrentEntry();
  }
}

void BM_Pick(benchmark::State& state) {
  OpenBook b(static_cast<int>(state.range(0)));
  int n = 1;
  for (auto _ : state) Pick(b, n = n % b.book.EntryCount() + 1);
}

// The floor: the bytes of the text file written with write, fsync and rename, and `slots`
// slot images with one positioned write.
void Floor(benchmark::State& state, int slots) {
  int n = static_cast<int>(state.range(0));
  Folder folder(n);
  std::string text(std::filesystem::file_size("scard.txt"), 'x');
  std::string images(static_cast<std::size_t>(slots) * SlotSize, 'y');
  for (auto _ : state) {
    int fd = ::open("scards.dat", O_RDWR | O_CREAT, 0666);
    benchmark::DoNotOptimize(::pwrite(fd, images.data(), images.size(), SlotSize));
    ::close(fd);
    fd = ::open(".floor.new", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(".floor.new", "scard.txt");
  }
}
void BM_FloorOneSlot(benchmark::State& state) {
  Floor(state, 1);
}
void BM_FloorDeleteFirst(benchmark::State& state) {
  Floor(state, static_cast<int>(state.range(0)) - 1);
}

#define SIZES ->Arg(50)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FloorOneSlot) SIZES;
BENCHMARK(BM_Save) SIZES;
BENCHMARK(BM_Paste) SIZES;
BENCHMARK(BM_New)->Arg(49)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorDeleteFirst) SIZES;
BENCHMARK(BM_DeleteFirst) SIZES;
BENCHMARK(BM_Pick) SIZES;

}  // namespace

BENCHMARK_MAIN();
