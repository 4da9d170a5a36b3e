// A process that saves, adds, pastes and deletes entries without a pause, killed with SIGKILL
// at random moments: after every kill, a fresh start finds the book exactly as it stood
// before the command that was running, or after it, and no temporary file. And each command
// with the power cut after each of its file calls, the disk keeping only what was synced.
// The entries hold text that Windows-1252 cannot, so that scard.txt and its sidecar, written
// one after the other, must agree at every moment.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <functional>
#include <random>
#include <thread>

#include "BookFixture.h"
#include "platform/TextFile.h"
#include "storage/EntrySidecar.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"
#include "support/PowerLossFileSystem.h"

namespace {

// One command as the child runs it and as the model expects its effect.
struct Step {
  enum Kind { Save, New, Paste, Delete } kind;
  std::string title, body;
};

// The child's commands: a sequence fixed by seed and by the book it starts from.
class Script {
 public:
  Script(unsigned seed, int count) : random_(seed), count_(count) {}

  Step Next(int n) {
    std::string tag = std::to_string(n);
    int pick = static_cast<int>(random_() % 10);
    if (count_ >= 30) pick = 9;
    if (count_ <= 1 && pick >= 8) pick = 0;
    if (pick <= 3) return {Step::Save, "łączę 👍 " + tag, "treść " + tag + "\r\nDěkuji 🇵🇱"};
    if (pick <= 5) return Count(+1, {Step::New, "", ""});
    if (pick <= 7) return Count(+1, {Step::Paste, "wklejone " + tag, "zażółć gęślą jaźń"});
    return Count(-1, {Step::Delete, "", ""});
  }

 private:
  Step Count(int change, Step step) {
    count_ += change;
    return step;
  }
  std::mt19937 random_;
  int count_;
};

// The book as the steps leave it.
struct Model {
  Entries entries;
  int current = 1;
  void Apply(const Step& step) {
    switch (step.kind) {
      case Step::Save:
        entries[current - 1] = {step.title, step.body};
        break;
      case Step::New:
        entries.emplace_back("", "");
        current = static_cast<int>(entries.size());
        break;
      case Step::Paste:
        // The title is the pasted text with its line break as one space; the body keeps it.
        entries.emplace_back(step.title + " " + step.body, step.title + "\r\n" + step.body);
        current = static_cast<int>(entries.size());
        break;
      case Step::Delete:
        entries.erase(entries.begin() + current - 1);
        if (current > static_cast<int>(entries.size())) current = static_cast<int>(entries.size());
        break;
    }
  }
};

std::string Shown(const Entries& entries) {
  std::string text;
  for (const auto& [title, body] : entries) text += "[" + title + "|" + body + "]";
  return text;
}

// The book each test begins from: three entries, the first two beyond Windows-1252, saved by
// the book itself so that the sidecar holds them.
const Entries Initial = {{"one ł", "1 👍"}, {"two", "Dzień dobry"}, {"three", "3"}};

void WriteInitialBook(const std::string& dir) {
  PutFile(dir + "/" + EntryTextFileName, TextFileOf({{"one", "1"}, {"two", "2"}, {"three", "3"}}));
  FakeView view;
  EntryBook book(view, DataFolder(dir));
  book.OpenEntries();
  for (int n = 0; n < 2; ++n) {
    view.selected = n;
    book.SelectEntry();
    view.title = Initial[static_cast<std::size_t>(n)].first;
    view.contents = Initial[static_cast<std::size_t>(n)].second;
    book.SaveCurrentEntry();
  }
}

// What a fresh start does first, with the folder to itself.
int RemoveStale(const DataFolder& folder) {
  return RemoveStaleReplacements(folder, {EntryTextFileName, SidecarFileName});
}

void Perform(EntryBook& book, FakeView& view, const Step& step) {
  switch (step.kind) {
    case Step::Save:
      view.title = step.title;
      view.contents = step.body;
      book.SaveCurrentEntry();
      break;
    case Step::New:
      book.NewEntry();
      break;
    case Step::Paste:
      view.clipboard = step.title + "\r\n" + step.body;
      book.PasteEntry();
      break;
    case Step::Delete:
      book.DeleteCurrentEntry();
      break;
  }
}

// The child: opens the book and runs the script until it is killed, telling the parent
// through fd, one byte each, when the book is open and when a command begins.
[[noreturn]] void RunChild(const DataFolder& folder, unsigned seed, int count, int current,
                           int fd) {
  FakeView view;
  EntryBook book(view, folder);
  book.OpenEntries();
  view.selected = current - 1;
  book.SelectEntry();
  char open = 0;
  if (::write(fd, &open, 1) != 1) ::_exit(2);
  Script script(seed, count);
  for (int n = 1;; ++n) {
    Step step = script.Next(n);
    char begun = 1;
    if (::write(fd, &begun, 1) != 1) ::_exit(2);
    Perform(book, view, step);
  }
}

}  // namespace

TEST(CrashTest, AKilledRunLeavesABookThatWasSavedOrAboutToBe) {
  ScratchDirectory dir;
  const DataFolder folder(dir.Path());
  WriteInitialBook(dir.Path());
  Model model;
  model.entries = FreshStart(folder);
  ASSERT_EQ(model.entries, Initial);
  std::mt19937 timing(2026);
  int kills = 0, mid_command = 0, total_steps = 0, left_behind = 0;
  for (unsigned run = 1; run <= 200; ++run) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_fds[0]);
      RunChild(folder, run, static_cast<int>(model.entries.size()), model.current, pipe_fds[1]);
    }
    ::close(pipe_fds[1]);
    // The kill falls among the commands, not into the start-up.
    char open;
    ASSERT_EQ(::read(pipe_fds[0], &open, 1), 1) << "run " << run;
    std::this_thread::sleep_for(std::chrono::microseconds(timing() % 6000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << " ended by itself";
    ++kills;
    int begun = 0;
    char byte;
    while (::read(pipe_fds[0], &byte, 1) == 1) ++begun;
    ::close(pipe_fds[0]);

    // The states the book went through: before the last command begun, and after it.
    Script script(run, static_cast<int>(model.entries.size()));
    Model before = model;
    for (int n = 1; n < begun; ++n) before.Apply(script.Next(n));
    Model after = before;
    if (begun > 0) after.Apply(script.Next(begun));
    total_steps += begun;

    left_behind += RemoveStale(folder);
    Entries found = FreshStart(folder);
    bool is_before = found == before.entries, is_after = found == after.entries;
    ASSERT_TRUE(is_before || is_after)
        << "run " << run << " after " << begun << " commands: found " << Shown(found) << ", before "
        << Shown(before.entries) << ", after " << Shown(after.entries);
    if (is_before && !is_after) ++mid_command;
    model = is_after ? after : before;
    // The next run picks the entry the killed one had current.
    if (model.current > static_cast<int>(model.entries.size()))
      model.current = static_cast<int>(model.entries.size());
    EXPECT_EQ(ListDirectory(dir.Path()), "scard.txt scard.utf8.txt scards.dat") << "run " << run;
  }
  std::cout << "crash test: " << kills << " kills after " << total_steps << " commands, "
            << mid_command << " of them inside a command that did not land, " << left_behind
            << " temporary files removed at the next start\n";
}

namespace {

// A command on a book of three entries, the second current, after what prepare did.
struct PowerCase {
  const char* name;
  std::function<void(EntryBook&, FakeView&)> prepare, command;
};

void SaveTyped(EntryBook& book, FakeView& view) {
  view.title = "łączę 👍 typed";
  view.contents = "zażółć\r\nDěkuji";
  book.SaveCurrentEntry();
}

// Runs the case in a fresh folder through files, made for it: the book is opened, prepared
// and, when command is true, given the command, with the power cut after cut_after calls of
// the command (never when zero). Returns what a fresh start then finds in the folder.
Entries RunCase(const PowerCase& c, bool command, int cut_after, bool* power_cut = nullptr,
                std::string* listing = nullptr) {
  ScratchDirectory dir;
  WriteInitialBook(dir.Path());
  {
    PowerLossFileSystem files(dir.Path());
    const DataFolder folder(dir.Path(), files);
    FakeView view;
    EntryBook book(view, folder);
    book.OpenEntries();
    view.selected = 1;
    book.SelectEntry();
    if (c.prepare) c.prepare(book, view);
    // What the book wrote so far has reached the disk by the time the command is given.
    files.Settle();
    if (cut_after > 0) files.CutPowerAfter(cut_after);
    if (command) {
      try {
        c.command(book, view);
      } catch (const std::exception&) {
        // What the book does once the disk is gone is no matter: only what the disk kept.
      }
    }
    if (power_cut) *power_cut = files.PowerIsOff();
  }
  const DataFolder folder(dir.Path());
  RemoveStale(folder);
  Entries found = FreshStart(folder);
  if (listing) *listing = ListDirectory(dir.Path());
  return found;
}

}  // namespace

TEST(CrashTest, APowerCutAfterAnyFileCallLeavesTheBookAsBeforeOrAfterTheCommand) {
  const PowerCase cases[] = {
      {"save", nullptr, SaveTyped},
      {"save of plain text over Polish", nullptr,
       [](EntryBook& book, FakeView& view) {
         view.title = "plain";
         view.contents = "plain body";
         book.SaveCurrentEntry();
       }},
      {"save of a new entry", [](EntryBook& book, FakeView&) { book.NewEntry(); }, SaveTyped},
      {"new", nullptr, [](EntryBook& book, FakeView&) { book.NewEntry(); }},
      {"paste", nullptr,
       [](EntryBook& book, FakeView& view) {
         view.clipboard = "wklejone\r\nzażółć gęślą jaźń 👍";
         book.PasteEntry();
       }},
      {"delete", nullptr, [](EntryBook& book, FakeView&) { book.DeleteCurrentEntry(); }},
      // The entry past the new count is written nowhere but scard.txt until it is replaced.
      {"delete of the last entry",
       [](EntryBook& book, FakeView& view) {
         view.clipboard = "ostatni\r\nzażółć";
         book.PasteEntry();
       },
       [](EntryBook& book, FakeView&) { book.DeleteCurrentEntry(); }},
      {"undo delete", [](EntryBook& book, FakeView&) { book.DeleteCurrentEntry(); },
       [](EntryBook& book, FakeView&) { book.UndoDelete(); }},
  };
  for (const PowerCase& c : cases) {
    const Entries before = RunCase(c, false, 0);
    const Entries after = RunCase(c, true, 0);
    int cuts = 0;
    Entries last = before;
    for (int n = 1;; ++n) {
      bool cut = false;
      std::string listing;
      Entries found = RunCase(c, true, n, &cut, &listing);
      // The command had made fewer calls than n: it ended before the power went.
      if (!cut) break;
      ++cuts;
      last = found;
      EXPECT_TRUE(found == before || found == after)
          << c.name << ", power cut after call " << n << ": found " << Shown(found) << ", before "
          << Shown(before) << ", after " << Shown(after);
      EXPECT_EQ(listing, "scard.txt scard.utf8.txt scards.dat")
          << c.name << ", power cut after call " << n;
    }
    // Once the command has made its last call, what it did has reached the disk.
    EXPECT_EQ(Shown(last), Shown(after))
        << c.name << ": power cut after its last call, " << cuts << " calls in all";
  }
}
