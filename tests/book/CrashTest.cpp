// A process that saves, adds, pastes and deletes entries without a pause, killed with SIGKILL
// at random moments: after every kill, a fresh start finds the book exactly as it stood
// before the command that was running, or after it, and no temporary file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "BookFixture.h"
#include "platform/TextFile.h"
#include "storage/SlotFile.h"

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
    if (pick <= 3) return {Step::Save, "saved " + tag, "body " + tag + "\r\nsecond line"};
    if (pick <= 5) return Count(+1, {Step::New, "", ""});
    if (pick <= 7) return Count(+1, {Step::Paste, "pasted " + tag, "line"});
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
        // The title is the pasted text without its line break; the body keeps it.
        entries.emplace_back(step.title + step.body, step.title + "\r\n" + step.body);
        current = static_cast<int>(entries.size());
        break;
      case Step::Delete:
        entries.erase(entries.begin() + current - 1);
        if (current > static_cast<int>(entries.size())) current = static_cast<int>(entries.size());
        break;
    }
  }
};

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
  PutFile(dir.File("scard.txt"), TextFileOf({{"one", "1"}, {"two", "2"}, {"three", "3"}}));
  Model model;
  model.entries = FreshStart(folder);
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

    // What a fresh start does first, with the folder to itself.
    left_behind += RemoveStaleReplacements(folder, {"scard.txt"});
    Entries found = FreshStart(folder);
    bool is_before = found == before.entries, is_after = found == after.entries;
    ASSERT_TRUE(is_before || is_after) << "run " << run << " after " << begun << " commands";
    if (is_before && !is_after) ++mid_command;
    model = is_after ? after : before;
    // The next run picks the entry the killed one had current.
    if (model.current > static_cast<int>(model.entries.size()))
      model.current = static_cast<int>(model.entries.size());
    EXPECT_EQ(ListDirectory(dir.Path()), "scard.txt scards.dat") << "run " << run;
  }
  std::cout << "crash test: " << kills << " kills after " << total_steps << " commands, "
            << mid_command << " of them inside a command that did not land, " << left_behind
            << " temporary files removed at the next start\n";
}
