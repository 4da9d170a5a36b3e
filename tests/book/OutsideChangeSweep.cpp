// Many short runs of commands while another program changes the files at every moment it can:
// before a command, while the command asks a question, and while the book is idle. Whatever the
// other program wrote stays on disk as it wrote it, and every title typed is either in the fields
// or stored. The counts of what was tried are printed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>

#include "BookFixture.h"
#include "book/BookMessages.h"
#include "storage/SlotFile.h"

namespace {

// A view whose questions can be hooked: the other program writes while a box is open.
class HookedView : public FakeView {
 public:
  std::function<void()> on_question;
  bool ConfirmSave(const std::string& text) override {
    Fire();
    return FakeView::ConfirmSave(text);
  }
  SaveAnswer AskToSaveChanges(const std::string& text) override {
    Fire();
    return FakeView::AskToSaveChanges(text);
  }

 private:
  void Fire() {
    if (!on_question) return;
    auto hook = std::move(on_question);
    on_question = nullptr;
    hook();
  }
};

enum Kind { Replace, InPlace, Delete, Junk, CutSlots, KindCount };
enum Moment { Before, DuringQuestion, Idle, MomentCount };
const char* const KindNames[] = {"replaced by a rename", "rewritten in place, same size and time",
                                 "deleted", "replaced by a file without entries", "scards.dat cut"};
const char* const MomentNames[] = {"before a command", "while a command asks", "while idle"};

// The same bytes with every letter of the titles moved one on: as long, and another book.
std::string Shifted(const std::string& bytes) {
  std::string out = bytes;
  std::size_t at = 0;
  while ((at = out.find("title    =", at)) != std::string::npos) {
    at += 10;
    for (; at < out.size() && out[at] != '\r'; ++at)
      if (out[at] >= 'a' && out[at] < 'z') ++out[at];
  }
  return out;
}

class Sweep {
 public:
  explicit Sweep(unsigned seed) : random_(seed) {}

  void Run(int rounds) {
    for (int round = 0; round < rounds; ++round) Round(round);
    std::cout << "outside change sweep:";
    for (int m = 0; m < MomentCount; ++m)
      for (int k = 0; k < KindCount; ++k)
        if (tried_[{m, k}] > 0)
          std::cout << "\n  " << tried_[{m, k}] << " x " << KindNames[k] << ", " << MomentNames[m];
    std::cout << "\n  " << commands_ << " commands, " << entries_lost_ << " entries lost, "
              << typed_lost_ << " typed titles lost\n";
  }

  int Lost() const { return entries_lost_ + typed_lost_; }

 private:
  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  void Round(int round) {
    ScratchDirectory dir;
    HookedView view;
    view.save_answer = SaveAnswer::Save;
    EntryBook book(view, DataFolder(dir.Path()));
    PutFile(dir.File("scard.txt"), TextFileOf(Numbered(1 + Pick(4))));
    book.OpenEntries();
    // What another program wrote that the book has not read yet.
    std::optional<std::string> unread;
    for (int step = 0; step < 12; ++step) {
      std::string tag = std::to_string(round) + "." + std::to_string(step);
      std::string typed;
      if (Pick(3) == 0) {
        typed = "typed " + tag;
        view.title = typed;
      }
      view.unstorable = Pick(4) == 0 ? 1 : 0;
      const auto moment = static_cast<Moment>(Pick(MomentCount + 1) % MomentCount);
      const auto kind = static_cast<Kind>(Pick(KindCount));
      bool made = false;
      auto change = [&] {
        const std::string ours = FileBytes(dir.File("scard.txt"));
        std::string theirs = Change(dir, kind);
        if (kind == InPlace && theirs == ours) return;  // titles without a letter to move
        ++tried_[{moment, kind}];
        made = true;
        if (kind == Replace || kind == InPlace || kind == Junk) unread = theirs;
        if (kind == Delete) unread.reset();
      };
      view.messages.clear();
      if (moment == Before) change();
      if (moment == DuringQuestion) view.on_question = change;
      if (moment == Idle) {
        change();
        const bool unsaved = book.HasUnsavedChanges();
        const bool reloaded = book.ReloadIfChangedOutside();
        if (made && (kind == Replace || kind == InPlace || kind == Junk) && unsaved == reloaded)
          ADD_FAILURE() << tag << ": idle reload " << reloaded << " with unsaved " << unsaved;
        if (reloaded) {
          CheckRead(dir, book, tag, unread);
          unread.reset();
        }
      }
      view.clipboard = "pasted " + tag;
      view.selected = Pick(book.EntryCount());
      const std::string before = FileBytes(dir.File("scard.txt"));
      view.messages.clear();
      const int command = Pick(6);
      tag += std::string(" (") + KindNames[kind] + ", " + MomentNames[moment] + ", command " +
             std::to_string(command) + (typed.empty() ? "" : ", typed") + ")";
      try {
        switch (command) {
          case 0:
            book.NewEntry();
            break;
          case 1:
            book.SaveCurrentEntry();
            break;
          case 2:
            book.DeleteCurrentEntry();
            break;
          case 3:
            book.PasteEntry();
            break;
          case 4:
            book.UndoDelete();
            break;
          default:
            book.SelectEntry();
            break;
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << tag << ": command " << command << " threw " << e.what();
      }
      view.on_question = nullptr;
      ++commands_;
      const bool reloaded =
          std::any_of(view.messages.begin(), view.messages.end(),
                      [](const std::string& m) { return m.rfind(ChangedOutsideText, 0) == 0; });
      if (unread) {
        if (reloaded) {
          CheckRead(dir, book, tag, unread);
          unread.reset();
        } else if (FileBytes(dir.File("scard.txt")) != *unread) {
          ++entries_lost_;
          ADD_FAILURE() << tag << ": another program's scard.txt was written over";
        }
      }
      // A command that wrote, or read the book again, leaves the book and both files alike.
      if (reloaded || FileBytes(dir.File("scard.txt")) != before) {
        const DataFolder folder(dir.Path());
        EXPECT_EQ(Exported(folder), EntriesOf(book)) << tag;
        EXPECT_EQ(InSlotFile(folder, book.EntryCount()), EntriesOf(book)) << tag;
      }
      // A delete carried out may take the entry the typed title was saved into: the user's
      // own doing, which Undo Delete gives back.
      const bool deleted = command == 2 && !reloaded &&
                           (FileBytes(dir.File("scard.txt")) != before || book.CanUndoDelete());
      if (!deleted) CheckTyped(dir, view, tag, typed);
    }
  }

  // Makes the change of kind and returns what scard.txt holds after it.
  std::string Change(const ScratchDirectory& dir, Kind kind) {
    const std::string path = dir.File("scard.txt");
    std::string now = FileBytes(path);
    switch (kind) {
      case Replace: {
        std::string theirs = TextFileOf(Numbered(1 + Pick(5))) + "\r\n";
        PutFile(path + ".tmp", theirs);
        std::rename((path + ".tmp").c_str(), path.c_str());
        return theirs;
      }
      case InPlace: {
        struct stat before {};
        stat(path.c_str(), &before);
        std::string theirs = Shifted(now);
        PutFile(path, theirs);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        return theirs;
      }
      case Delete:
        unlink(path.c_str());
        return "";
      case Junk:
        PutFile(path, "not an entry file\n");
        return "not an entry file\n";
      case CutSlots:
        truncate(dir.File("scards.dat").c_str(), static_cast<off_t>(SlotSize + Pick(3000)));
        return now;
      case KindCount:
        break;
    }
    return now;
  }

  // The book has just read what another program wrote: the file is as it wrote it, or, when
  // it held no entry, kept aside and the book written again.
  void CheckRead(const ScratchDirectory& dir, const EntryBook& book, const std::string& tag,
                 const std::optional<std::string>& theirs) {
    if (!theirs) return;
    if (Exported(DataFolder(dir.Path())).empty() || *theirs == "not an entry file\n") {
      bool kept = false;
      for (const char* name : {"scard.txt.bak", "scard.txt.bak2", "scard.txt.bak3"})
        kept = kept || FileBytes(dir.File(name)) == *theirs;
      if (!kept) {
        ++entries_lost_;
        ADD_FAILURE() << tag << ": a file without entries was not kept";
      }
      return;
    }
    if (FileBytes(dir.File("scard.txt")) != *theirs) {
      ++entries_lost_;
      ADD_FAILURE() << tag << ": another program's scard.txt was written over";
    }
    EXPECT_EQ(Exported(DataFolder(dir.Path())), EntriesOf(book)) << tag;
  }

  // A title typed is in the fields still, or stored.
  void CheckTyped(const ScratchDirectory& dir, const FakeView& view, const std::string& tag,
                  const std::string& typed) {
    if (typed.empty() || view.title == typed) return;
    const Entries on_disk = Exported(DataFolder(dir.Path()));
    if (std::none_of(on_disk.begin(), on_disk.end(),
                     [&](const auto& entry) { return entry.first == typed; })) {
      ++typed_lost_;
      ADD_FAILURE() << tag << ": the typed title is gone; the title field holds " << view.title;
    }
  }

  std::mt19937 random_;
  std::map<std::pair<int, int>, int> tried_;
  int commands_ = 0, entries_lost_ = 0, typed_lost_ = 0;
};

TEST(OutsideChangeSweep, NothingOnDiskAndNothingTypedIsLost) {
  // SNIPCARD_SWEEP_SEED repeats a run.
  const char* given = std::getenv("SNIPCARD_SWEEP_SEED");
  const unsigned seed = given ? static_cast<unsigned>(std::stoul(given)) : std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  Sweep sweep(seed);
  sweep.Run(150);
  EXPECT_EQ(sweep.Lost(), 0);
}

}  // namespace
