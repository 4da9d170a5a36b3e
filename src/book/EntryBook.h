#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BookStore.h"
#include "BookView.h"
#include "platform/DataFolder.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"

// The limits of the entry commands.
inline constexpr int MaxNewEntries = 50;
inline constexpr std::size_t MaxBodyLength = BodyCapacity;
// How much of a pasted text makes the title.
inline constexpr std::size_t PastedTitleLength = TitleCapacity;
// How much of a pasted text the contents field shows: a field laid out with megabytes on one
// line would freeze the window, and the entry keeps no more than 1020 characters anyway.
inline constexpr std::size_t ShownPasteLength = std::size_t{64} * 1024;

// The entry book: every slot this run has written, held in memory, with the two entry
// files as its lasting image. Reads are served from memory. A command works out the book's
// new state aside, writes it to the slot file and the entry text file, and only then makes
// it the book's state and shows it: a command whose write fails (IoError) leaves the book,
// the fields and the list as they were, and the next command works.
//
// Other programs may change the files while the book is open (a sync tool, an editor). Before
// a command writes, it checks that scard.txt is still the version this run last read or wrote:
// one changed since is never written over. The command is then not carried out; the book is
// read again from the file, as a start reads it, and shown, with a box that says so. Text in
// the fields that was not stored stays in them, so that the command given once more stores it
// into the new version. A scard.txt that is gone is written anew, and the user told. The slot
// file is the book's working copy: when it changed from outside it is rewritten whole. The files,
// and what tells another program's change, are the book's BookStore's.
class EntryBook {
 public:
  // A book shown through view, its files in folder; nothing is read before OpenEntries.
  EntryBook(BookView& view, const DataFolder& folder);

  // The folder of the entry files, whose file system every file operation goes through.
  const DataFolder& Folder() const { return store_.Folder(); }

  // Number of entries: entries 1 to EntryCount exist in both entry files.
  int EntryCount() const { return state_.count; }
  // Number of the entry shown and selected.
  int CurrentEntry() const { return state_.current; }
  // Written into line 2 of the entry text file.
  const std::string& Revision() const { return state_.revision; }
  // True once OpenEntries has run to its end. Before, showing an entry leaves the focus
  // alone and every command that would write the entry files is refused.
  bool Opened() const { return state_.opened; }

  // The title of slot n as stored, untrimmed; its body without trailing characters of
  // code 32 or below. Throw code 100 ("Read beyond end of file") for a slot not written.
  std::string ReadTitle(int n) const;
  std::string ReadBody(int n) const;

  // Imports the entry text file into the slot file, or seeds the first entry "a" / "b"
  // when there is none, then shows entry 1 (leaving the clipboard alone) and fills the
  // entry list. A text file from which no entry could be read is renamed aside first, and
  // the user is told where it went. One that holds more than the book takes is copied aside
  // (KeepTextFileCopy) and the user told what was cut; one in UTF-8, UTF-16 or with lines
  // ending in LF alone is copied so and the user told it is stored in the designed form anew.
  // Throws IoError, or std::runtime_error with OutOfMemoryText when memory runs out; the
  // book stays unopened then.
  void OpenEntries();

  // Shows entry n in the title and contents fields, puts its body on the clipboard (an
  // empty body leaves the clipboard as it was), shows CurrentEntry in the item-number box
  // and, once the book is open, gives the focus to the title field.
  void ShowEntry(int n);

  // Rebuilds the entry list and selects entry CurrentEntry in it.
  void FillEntryList();

  // Whether the title or contents field holds what a save would store differently from the
  // current entry as it reads back, both trimmed. False before the book is opened.
  bool HasUnsavedChanges() const;
  // Before an edit would be thrown away (a command, closing the window): with unsaved
  // changes, asks whether to save them and saves on Save. Returns whether to go on: false
  // for Cancel or a save that was refused. Asks nothing, and returns true, without changes.
  bool SettleUnsavedChanges();

  // The commands below, except a save, first settle unsaved changes (SettleUnsavedChanges)
  // and do nothing when told not to go on. A command that is refused anyway asks nothing.

  // Adds an empty entry at the end and selects it; refused at 50 entries. Returns true
  // when an entry was added.
  bool NewEntry();
  // Stores the title and contents fields, trimmed, as the current entry; a body past 1020
  // characters is announced before it is cut. When the files could not hold some of the
  // characters, first asks whether to store them as "?", and once stored shows the entry as
  // stored. Returns false when the save was refused or not confirmed; nothing is stored then
  // and the fields stay as typed.
  bool SaveCurrentEntry();
  // Deletes the current entry and shows the one that takes its number; refused when it is
  // the only one. The deleted entry can be put back with UndoDelete.
  void DeleteCurrentEntry();
  // Whether there is a deleted entry to put back: the last one deleted, not yet put back.
  bool CanUndoDelete() const;
  // Puts the last deleted entry back at its number, moving the entries from there one up
  // (at the end when the book has shrunk below it since), then shows and selects it and
  // puts its item back into the entry list, leaving the clipboard alone. Does nothing
  // without one.
  void UndoDelete();
  // Adds an entry made from the clipboard's text, cleaned; no limit on the number. The
  // contents field shows the first 64 KiB of the text. When the files could not hold some
  // of the clipboard's characters, says so once the entry is stored. Returns true when an
  // entry was added.
  bool PasteEntry();
  // Shows the entry picked in the entry list; nothing happens while no item is selected.
  // When the changes are not settled, the list shows the current entry again; a pick of
  // the current entry itself keeps unsaved edits and asks nothing.
  void SelectEntry();
  // The Enter key in the title or contents field: saves, then moves the focus to the
  // contents field. Any other key does nothing. Returns whether the field should go on and
  // handle the key: not after a refused save.
  bool SaveOnEnter(char key);

  // Whether a command that finds scard.txt changed by another program merges that version
  // with its own entry by entry (EntryMerge.h) and stores the merge, rather than showing the
  // other version and leaving the command undone. Off until set.
  void SetMergeOutsideChanges(bool on) { merge_ = on; }
  bool MergesOutsideChanges() const { return merge_; }

  // Whether scard.txt is no longer the version this run last read or wrote. A file that is
  // gone counts as unchanged: there is nothing to read, and the next command writes it anew.
  bool TextFileChangedOutside() const;
  // Reads the book again when scard.txt changed outside, or with the merge on a conflict copy of
  // it appeared, and the fields hold nothing unsaved, keeping the shown entry by its identity
  // where it still exists, and the deleted entry for Undo Delete where the other version does
  // not hold it. The clipboard is left alone. Returns whether the book was read again. Throws
  // IoError when the file cannot be read.
  bool ReloadIfChangedOutside();

 private:
  using Slot = BookStore::Slot;
  using Slots = BookStore::Slots;

  // Slot n of all, and how many there are, in the entry numbers' type.
  static Slot& At(Slots& all, int n) { return all[static_cast<std::size_t>(n)]; }
  static const Slot& At(const Slots& all, int n) { return all[static_cast<std::size_t>(n)]; }
  static int Size(const Slots& all) { return static_cast<int>(all.size()); }

  // A new state of the book: its slots and count for the files, and the entry then current.
  struct Change : BookStore::Change {
    int current = 1;
  };

  // What the last delete took out, enough to give both files back byte for byte: the entry
  // and its number, and for each entry it moved down the slot it made and the one it moved.
  struct Deleted {
    int number = 0;
    Slot entry;
    Slots made, moved;
  };
  // What a paste left in the fields of the entry it made: the raw text the contents field
  // shows, not the cleaned text it stored. Fields that still show exactly that hold nothing
  // unsaved.
  struct Shown {
    int number = 0;
    std::string title, contents;
  };
  // All the book holds. A book read from the files is built aside as a state of its own, and
  // becomes the book's in one assignment once it stands: a read that fails leaves the old one.
  struct State {
    Slots entries;  // index n holds entry n
    int count = 0;
    int current = 1;
    std::string revision = "1.2";
    bool opened = false;
    std::optional<Deleted> deleted;
    std::optional<Shown> pasted;
    // The fields show an entry current = count + 1 that the book does not hold yet: the text
    // of an entry that another program's version no longer has. Its save adds it.
    bool pending_new = false;
  };

  // The book as the files hold it, built aside, telling found what the import found even
  // when it throws. keep, when given, is the book read before: a file from which no entry can
  // be read is set aside and that book written anew, rather than a new one begun. What the
  // read found goes to notices, or to a box at once when it must be said before any write.
  State ReadBook(ImportFindings& found, const State* keep, std::vector<std::string>& notices);
  // Makes book the book's state once the notices are shown, then shows it and the entry list
  // (leaving the clipboard and the focus alone) and counts it as opened.
  void Adopt(State book, const std::vector<std::string>& notices);
  // Whether the book may be written; shows the refusal when not.
  bool RefusedBeforeOpening();
  // A change that puts slot into slot n, the book then holding count entries.
  Change Replacing(int n, Slot slot, int count, int current) const;
  // Writes change to the files, and once they took it makes it the slots, count and current
  // entry of book. Throws IoError; book keeps its state then.
  BookStore::Committed Write(State& book, Change change, bool rewrite_text, BookStore::Guard guard);
  // Writes change to the slot file and, when rewrite_text, the entry text file, then makes
  // it the book's state. On failure both files are put back as they were, as far as the
  // file system lets them, and the book keeps its state. Once the book is open, first checks
  // the files: when scard.txt changed outside, writes nothing, reads the book again (keeping
  // the fields' unsaved text when keep_typed) and returns false.
  [[nodiscard]] bool Commit(Change change, bool rewrite_text = true, bool keep_typed = true);
  // The check before writing and its notice: false, once the book is read again, when
  // scard.txt changed outside.
  bool CheckedBeforeWriting(bool keep_typed);
  // Reads the book again from scard.txt; when keep_typed, unsaved text in the fields stays
  // in them. after_command: a command was not carried out, which a box says.
  void ReloadFromOutside(bool keep_typed, bool after_command);
  // After change found scard.txt changed outside: reads the other version, merges change into
  // it against the book as it was, and stores and shows the merge with a notice. Returns false,
  // the other version shown as ReloadFromOutside shows it, when the merge could not be stored
  // because the file changed once more. Throws IoError.
  bool MergeWithOutside(const Change& change);
  // With the merge on: merges each conflict copy of scard.txt in the data folder not told of
  // before into book, entry by entry against base (the book as this run read it before; none:
  // only what the copy adds, and its different edits kept beside the book's), stores the merge
  // and moves the copy aside, saying so in notices. A copy that cannot be read or holds no entry
  // is left to AddConflictNotice. Throws IoError when the merge cannot be stored.
  void MergeConflictCopies(State& book, const Slots& base, std::optional<timespec> base_written,
                           std::vector<std::string>& notices);
  // Whether the data folder holds a conflict copy of scard.txt not merged or told of yet.
  bool HasCopiesToMerge() const;
  // The number of the entry of identity id; 0 when none.
  int NumberOfId(std::uint64_t id) const;
  // Gives up the entry not yet added, showing the last entry's number and list item.
  void DropPendingEntry();
  // The conflict copies beside scard.txt not told of before in this run, as a notice.
  void AddConflictNotice(std::vector<std::string>& notices);
  const EntrySlot& SlotOf(int n) const;
  // Shows entry n, offering its body when offer; the title field gets the focus when focus
  // and the book is open.
  void Display(int n, bool offer, bool focus = true);

  BookView& view_;
  BookStore store_;
  State state_;
  std::set<std::string> told_copies_;
  // The entries as this run last read them from scard.txt, its own writes aside: the version a
  // conflict copy and this run last shared, as far as this run knows.
  Slots read_;
  // When that version was written, by the file's time stamp; none before the first read.
  std::optional<timespec> read_written_;
  bool merge_ = false;
  // Set by a Commit that stored a merge: the book, the list and the fields show it already.
  bool merged_ = false;
};
