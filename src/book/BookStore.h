#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DataFolder.h"
#include "platform/FileSnapshot.h"
#include "platform/OpenFolder.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"

// The entry book's two files, scard.txt and scards.dat, as its lasting image: reading the book
// from them, committing a new state of it to both, and the guard against writing over a version
// that another program put in place. It keeps a FileSnapshot of the folder and of each file as
// this run last read or wrote them. It knows entries only as slots, and nothing of a window.
class BookStore {
 public:
  using Slot = std::shared_ptr<const EntrySlot>;
  using Slots = std::vector<Slot>;  // index n holds slot n; slot 0 is never written

  // A new state of the book for the files: all its slots, of which first to last (inclusive)
  // differ from the slot file, and the number of entries.
  struct Change {
    Slots all;
    int first = 0;
    int last = -1;
    int count = 0;
  };

  // What the check before a write found of scard.txt.
  enum class Found { Unchanged, Missing, ChangedOutside };
  // What a commit did: wrote both files; wrote them, scard.txt anew because it was gone; or
  // wrote nothing, because scard.txt changed outside before or while its new version was written.
  enum class Committed { Written, WrittenAnew, ChangedOutside };
  // Whether a commit checks the files first: not while the book is being read from them.
  enum class Guard { Check, None };

  explicit BookStore(const DataFolder& folder) : folder_(folder) {}

  // The folder of the entry files, whose file system every file operation goes through.
  const DataFolder& Folder() const { return folder_; }

  // Reads scard.txt, handing add each slot, entry 1 first, and telling found what the import
  // found even when it throws; notes the folder and the file as they were before the read.
  // An entry the sidecar has no record of takes the identity of the one entry of before (the
  // book read earlier, entry n at n) with exactly its text, if there is one such entry.
  // Returns false when there is no file. Throws IoError.
  bool Read(const std::function<void(EntrySlot&& slot)>& add, ImportFindings& found,
            const Slots* before = nullptr);

  // The check before a write. Throws IoError when the data folder is gone. Unless scard.txt
  // changed outside, a slot file changed from outside is rewritten whole from book.
  Found Check(const Slots& book);

  // Writes change to the slot file, which holds known where it is not null, and, when
  // rewrite_text, writes scard.txt anew with revision on line 2; then notes both versions. On
  // failure both files are put back as far as the file system lets them and IoError is thrown.
  // A scard.txt that is a link other than the one this run started with, or one to a file not
  // the user's, is never written through: IoError with LinkRefusedText, nothing written.
  [[nodiscard]] Committed Commit(const Slots& known, const Change& change,
                                 const std::string& revision, bool rewrite_text, Guard guard);

  // Whether scard.txt is no longer the version last read or written; one gone counts as not.
  bool TextChangedOutside() const;

  // What the store knows of scard.txt and its sidecar, taken before the book is read again: a
  // read that fails part-way gives it back (ReturnTo), so that the next command finds the
  // change again. The slot file, which that read may have written, is then rewritten whole at
  // the next check.
  class Mark {
    friend class BookStore;
    std::optional<FileSnapshot> text_, sidecar_;
    bool sidecar_unknown_ = false;
  };
  Mark Marked() const;
  void ReturnTo(const Mark& mark);

  // A scard.txt from which no entry could be read, renamed aside (SetAsideTextFile); returns
  // where it went.
  std::string SetAsideText();
  // A copy of scard.txt as it is now (KeepTextFileCopy); returns its name.
  std::string KeepTextCopy();
  // Removes the conflict copies sync tools made of scards.dat (RemoveSlotFileConflictCopies).
  void RemoveSlotFileCopies();
  // The conflict copies that sync tools left beside scard.txt (FindConflictCopies).
  std::vector<std::string> ConflictCopies() const;
  // The conflict copies of scard.txt in the data folder itself, by name, sorted: the ones a
  // merge can take in (beside a linked book's target they stay where they are).
  std::vector<std::string> TextCopies() const;
  // When the version of scard.txt last read or written was written, by its time stamp; and when
  // the copy called name was. None where there is no such file.
  std::optional<timespec> TextWrittenAt() const;
  std::optional<timespec> CopyWrittenAt(const std::string& name) const;
  // The entries of the copy of scard.txt called name, with their identities and exact text from
  // the copy of the sidecar made with it (SidecarCopyOf) where there is one, else identity 0.
  // Returns false when there is no such file; throws IoError when it cannot be read.
  bool ReadCopy(const std::string& name, std::vector<EntrySlot>& slots) const;
  // Moves that copy, and its sidecar's copy, into the folder of merged copies (MoveCopyAside).
  // Returns where the copy went, relative to the data folder; empty when it stayed.
  std::string MoveCopyAside(const std::string& name) const;

 private:
  // Whether scard.txt is as the check, which found it missing or not, last found it: by the
  // file's identity, size and time stamp alone.
  bool UnchangedSinceCheck(bool missing) const;
  // Whether the sidecar (EntrySidecar.h) is no longer as last read or written: by its
  // identity, size and time stamp.
  bool SidecarChangedOutside() const;
  // Writes the sidecar for change: the records of its entries, and of the ones of known it
  // replaces. Only a book that needs one begins a sidecar.
  void WriteSidecarFor(const Slots& known, const Change& change);
  // Notes the sidecar as this run left it; when it cannot be looked at, the next check takes
  // it as it then is.
  void NoteSidecar();
  // What scard.txt was when this run first read it: a plain file (or none), a link to a file
  // of the user's own, held where it led, or any other link, never written through.
  enum class TextLink { Unknown, Plain, Held, Refused };
  // Notes what scard.txt is, once a run.
  void NoteTextLink();
  // Throws IoError with LinkRefusedText unless scard.txt is still what this run started with:
  // a link changed or put in place since is refused for the rest of the run.
  void RequireStartingLink();
  // Whether a symbolic link stands in the slot file's place.
  bool SlotFileIsLink() const;
  // Where scard.txt is written: the held target, or scard.txt itself.
  TextPlace WritePlace() const;
  // Notes the versions of the files as this run has just written them: scards.dat, and
  // scard.txt as written (written_text) when it was.
  void RecordVersions(const std::optional<FileSnapshot>& written_text);

  DataFolder folder_;
  // No slot file version means it is to be rewritten whole before the next write.
  std::optional<FileSnapshot> folder_version_, text_version_, slot_version_, sidecar_version_;
  bool sidecar_unknown_ = false;
  TextLink link_ = TextLink::Unknown;
  // For a held link: the folder of its target, that target's name and path.
  std::shared_ptr<const OpenFolder> held_folder_;
  std::string held_name_, held_target_;
};
