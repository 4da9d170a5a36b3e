// Every command, with its 1st, 2nd, ... file operation failing (that one only, or that one
// and every later one) with each of four errors: the error shown is the failure's own, the
// book, the window and the entry files are as before the command (or, where the failure hit
// a step whose failure does not matter, as after it), the next command works, and a fresh
// start opens the same book. Entries hold text beyond Windows-1252, so that the sidecar
// (scard.utf8.txt) is written with scard.txt and must agree with it after every failure.
#include <cerrno>
#include <functional>
#include <iostream>

#include "BookFixture.h"
#include "platform/IoError.h"
#include "storage/EntrySidecar.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"
#include "support/FaultyFileSystem.h"

namespace {

struct Command {
  const char* name;
  bool is_start;                           // the start-up itself, on a fresh book
  std::function<void(FakeView&)> prepare;  // what the user did before it
  std::function<void(EntryBook&)> run;
  std::function<void(EntryBook&)> before = nullptr;  // a command the book ran before it
  std::string past = "";  // entries past the count that the entry text file holds too
};

const Entries Stored = {{"one ł", "first body 👍"},
                        {"dwa", "zażółć\r\nbody  "},
                        {"three", std::string(150, 't') + "\r\nend"}};

// Stored as the book itself writes it: scard.txt and the sidecar beside it, written once.
struct StoredFiles {
  std::string text, sidecar;
};
const StoredFiles& StoredBook() {
  static const StoredFiles files = [] {
    ScratchDirectory dir;
    PutFile(dir.File(EntryTextFileName), TextFileOf(Entries(Stored.size(), {"", ""})));
    FakeView view;
    EntryBook book(view, DataFolder(dir.Path()));
    book.OpenEntries();
    for (std::size_t n = 0; n < Stored.size(); ++n) {
      view.selected = static_cast<int>(n);
      book.SelectEntry();
      view.title = Stored[n].first;
      view.contents = Stored[n].second;
      book.SaveCurrentEntry();
    }
    return StoredFiles{FileBytes(dir.File(EntryTextFileName)),
                       FileBytes(dir.File(SidecarFileName))};
  }();
  return files;
}

// The book that scard.txt and the sidecar in folder hold together, read without writing.
Entries InFiles(const DataFolder& folder) {
  const std::vector<EntrySlot> slots = ImportText(folder).value_or(std::vector<EntrySlot>{});
  const Sidecar sidecar = ReadSidecar(folder);
  Entries entries;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    EntrySlot slot = WithSidecarText(sidecar, static_cast<int>(i) + 1, slots[i]);
    entries.emplace_back(slot.title, StoredBody(slot));
  }
  return entries;
}

// The book, the window and the files at one moment: the files' bytes, and the book they hold
// with the sidecar's text (whose own bytes carry random identities).
struct State {
  Entries book;
  bool opened;
  FakeView::Seen seen;
  std::string text, slots;
  Entries in_files;
  bool operator==(const State&) const = default;
};

// One command on a book of its own, in a fresh folder, whose file system the sweep fails.
class Session {
 public:
  explicit Session(const Command& command, bool seeded) : command_(command) {
    if (!seeded) {
      PutFile(dir_.File(EntryTextFileName), StoredBook().text + command.past);
      PutFile(dir_.File(SidecarFileName), StoredBook().sidecar);
    }
    // Slots past the book that an earlier run left behind.
    PutFile(dir_.File("scards.dat"), std::string(7 * SlotSize, '\x5a'));
    if (!command.is_start) {
      book_.OpenEntries();
      view_.selected = 1;
      book_.SelectEntry();
    }
    command.prepare(view_);
    if (command.before) command.before(book_);
  }

  // Runs the command; returns the error box's text, or "" when it succeeded. The error
  // names one of the folder's files, and the file names the folder.
  std::string Run() {
    try {
      command_.run(book_);
    } catch (const IoError& e) {
      // The folder itself, or one of its files.
      if (e.Path() != dir_.Path()) {
        std::string folder = e.Path().substr(0, e.Path().rfind('/'));
        EXPECT_EQ(folder, dir_.Path()) << e.Operation() << " " << e.Path();
        EXPECT_NE(e.Detail().find(" in " + dir_.Path() + ": "), std::string::npos) << e.Detail();
      }
      return ErrorBoxText(e.what());
    }
    return "";
  }

  State Now() const {
    return {EntriesOf(book_),
            book_.Opened(),
            view_.Look(),
            FileBytes(dir_.File("scard.txt")),
            FileBytes(dir_.File("scards.dat")),
            InFiles(DataFolder(dir_.Path()))};
  }

  // A fresh start on the session's folder, with nothing failing.
  Entries FreshStartHere() { return FreshStart(DataFolder(dir_.Path(), quick_)); }

  EntryBook& Book() { return book_; }
  FakeView& View() { return view_; }
  FaultyFileSystem& Files() { return files_; }

 private:
  const Command& command_;
  ScratchDirectory dir_;
  FaultyFileSystem files_;
  FaultyFileSystem quick_;
  FakeView view_;
  EntryBook book_{view_, DataFolder(dir_.Path(), files_)};
};

std::string TextOf(int error) {
  return ErrorBoxText(IoErrorText(CodeFromErrno(error)));
}

}  // namespace

TEST(FaultSweep, EveryFailingFileOperationOfEveryCommandLeavesAWorkingBook) {
  auto none = [](FakeView&) {};
  const Command commands[] = {
      {"start-up", true, none, [](EntryBook& b) { b.OpenEntries(); }},
      {"first start-up", true, none, [](EntryBook& b) { b.OpenEntries(); }},
      // A file holding an entry past its count, which the start keeps a copy of.
      {"start-up keeping a copy", true, none, [](EntryBook& b) { b.OpenEntries(); }, nullptr,
       "title    =past\r\nbody     =the count\r\nendbody  =\r\n"},
      {"NEW", false, none, [](EntryBook& b) { b.NewEntry(); }},
      {"SAV", false,
       [](FakeView& v) {
         v.title = " edited ";
         v.contents = "new\r\nbody ";
       },
       [](EntryBook& b) { b.SaveCurrentEntry(); }},
      {"Enter", false, [](FakeView& v) { v.title = "typed"; },
       [](EntryBook& b) { b.SaveOnEnter('\r'); }},
      {"DEL", false, none, [](EntryBook& b) { b.DeleteCurrentEntry(); }},
      {"PASTE", false, [](FakeView& v) { v.clipboard = "pasted\r\n" + std::string(1500, 'p'); },
       [](EntryBook& b) { b.PasteEntry(); }},
      {"pick", false, [](FakeView& v) { v.selected = 2; }, [](EntryBook& b) { b.SelectEntry(); }},
      {"Undo Delete", false, none, [](EntryBook& b) { b.UndoDelete(); },
       [](EntryBook& b) { b.DeleteCurrentEntry(); }},
  };
  const int errors[] = {ENOSPC, EIO, EACCES, EMFILE};
  int cases = 0, failed = 0, unharmed = 0, new_slots_left = 0;
  for (const Command& command : commands) {
    bool seeded = std::string(command.name) == "first start-up";
    State after;
    {
      Session session(command, seeded);
      ASSERT_EQ(session.Run(), "") << command.name;
      after = session.Now();
    }
    for (int error : errors) {
      for (bool from_then_on : {false, true}) {
        for (int nth = 1;; ++nth) {
          Session session(command, seeded);
          State before = session.Now();
          FaultyFileSystem& faults = session.Files();
          faults.FailAnyCall(nth, error, from_then_on);
          std::string shown = session.Run();
          bool hit = faults.Hit();
          std::string call = faults.HitCall();
          faults.Reset();
          if (!hit) break;
          ++cases;
          std::string what = std::string(command.name) + ", call " + std::to_string(nth) + " (" +
                             call + ") fails with errno " + std::to_string(error) +
                             (from_then_on ? " from then on" : " once");
          State now = session.Now();
          if (shown.empty()) {
            // The failure hit a step that the command does without (closing a file it has
            // read, syncing the folder): the command did its work.
            ++unharmed;
            EXPECT_EQ(now, after) << what;
          } else {
            ++failed;
            EXPECT_EQ(shown, TextOf(error)) << what;
            State kept = now;
            // A start that fails keeps whatever it had put into the fields.
            if (command.is_start) kept.seen = before.seen;
            if (from_then_on && now.slots != before.slots) {
              // Nothing can be put back once every call fails: the new slots stay in the
              // working copy, which the next start rebuilds from the text file.
              ++new_slots_left;
              kept.slots = before.slots;
            }
            EXPECT_EQ(kept, before) << what;
          }
          // With the fault gone, the next command works and a fresh start sees its result.
          if (command.is_start) {
            EXPECT_EQ(session.FreshStartHere(), after.book) << what;
          } else {
            FakeView& view = session.View();
            view.title = "after";
            view.contents = "works";
            EXPECT_TRUE(session.Book().SaveCurrentEntry()) << what;
            Entries book = session.Now().book;
            EXPECT_EQ(session.FreshStartHere(), book) << what;
          }
        }
      }
    }
  }
  std::cout << "fault sweep: " << cases << " cases, " << failed << " failed with the error shown, "
            << unharmed << " unharmed, " << new_slots_left
            << " of them with new slots left in scards.dat\n";
}
