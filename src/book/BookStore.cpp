#include "BookStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <map>
#include <set>

#include "BookMessages.h"
#include "platform/IoError.h"
#include "platform/TextFile.h"
#include "platform/TextHelpers.h"
#include "platform/Unicode.h"
#include "storage/ConflictCopies.h"
#include "storage/EntrySidecar.h"

namespace {

std::string TextKey(const EntrySlot& slot) {
  return DecimalText(static_cast<int>(slot.title.size())) + ":" + slot.title + StoredBody(slot);
}

// Gives the slots that no record stands for (id 0) the identity of the one entry of before
// with the same text, when no other slot holds that identity already.
void KeepIdentities(std::vector<EntrySlot>& slots, const BookStore::Slots& before) {
  std::set<std::uint64_t> used;
  for (const EntrySlot& slot : slots)
    if (slot.id != 0) used.insert(slot.id);
  std::map<std::string, std::vector<std::uint64_t>> by_text;
  for (const BookStore::Slot& slot : before)
    if (slot && slot->id != 0 && !used.count(slot->id)) by_text[TextKey(*slot)].push_back(slot->id);
  for (EntrySlot& slot : slots) {
    if (slot.id != 0) continue;
    auto found = by_text.find(TextKey(slot));
    if (found == by_text.end() || found->second.size() != 1) continue;
    slot.id = found->second.front();
    found->second.clear();
  }
}

}  // namespace

bool BookStore::Read(const std::function<void(EntrySlot&& slot)>& add, ImportFindings& found,
                     const Slots* before) {
  FileSystem& fs = folder_.Files();
  if (link_ == TextLink::Unknown) NoteTextLink();
  folder_version_ = StatSnapshot(fs, folder_.Path());
  // The version before the read is the one noted: a change while the file is read makes it
  // differ, so that the next command reads the file again rather than write over it.
  std::optional<FileSnapshot> version = CurrentSnapshot(fs, folder_.File(EntryTextFileName));
  sidecar_version_ = StatSnapshot(fs, folder_.File(SidecarFileName));
  sidecar_unknown_ = false;
  // The sidecar is read after scard.txt, so that a command's write between the two (the
  // sidecar first) finds its records for either version of scard.txt.
  std::vector<EntrySlot> slots;
  const bool exists = ImportText(
      folder_, [&](EntrySlot&& slot) { slots.push_back(std::move(slot)); }, &found);
  const Sidecar sidecar = exists ? ReadSidecar(folder_) : Sidecar{};
  const bool records = !sidecar.current.empty() || !sidecar.previous.empty();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const bool recorded = records && FindRecord(sidecar, number, RecordOf(number, slots[i]).hash);
    slots[i] = WithSidecarText(sidecar, number, std::move(slots[i]));
    if (!recorded) slots[i].id = 0;
  }
  // An entry's identity outlives a reload even where no sidecar holds it (a book of ASCII
  // alone): an entry another program left as it was is the same entry still.
  if (before) KeepIdentities(slots, *before);
  for (EntrySlot& slot : slots) {
    if (slot.id == 0) slot.id = NewEntryId();
    add(std::move(slot));
  }
  text_version_ = version;
  return exists;
}

BookStore::Found BookStore::Check(const Slots& book) {
  FileSystem& fs = folder_.Files();
  std::optional<FileSnapshot> folder = StatSnapshot(fs, folder_.Path());
  if (!folder || !folder_version_ || folder->device != folder_version_->device ||
      folder->inode != folder_version_->inode) {
    IoError error = FileError("stat", folder_.Path(), ENOENT);
    throw IoError(error.Code(), FolderGoneText, error.Operation(), error.Path(), error.Errno());
  }
  const std::string text = folder_.File(EntryTextFileName);
  std::optional<FileSnapshot> now = CurrentSnapshot(fs, text);
  if (SidecarChangedOutside()) return Found::ChangedOutside;
  if (sidecar_unknown_) NoteSidecar();
  if (now) {
    if (!text_version_) return Found::ChangedOutside;
    // Decided before the bytes are compared: a change after the comparison could otherwise
    // still keep the time stamp.
    const bool settled = TimeStampSettled(*text_version_);
    if (!SameSnapshot(fs, text, *text_version_, *now)) return Found::ChangedOutside;
    if (settled) text_version_->content.reset();
  }
  // The slot file is only a working copy of the book, which holds all of it: one that changed
  // from outside, or was cut or removed, is simply made the book's again.
  const std::string slots = folder_.File(SlotFileName);
  std::optional<FileSnapshot> dat = StatSnapshot(fs, slots);
  if (!slot_version_ || !dat || !SameSnapshot(fs, slots, *slot_version_, *dat)) {
    std::vector<const EntrySlot*> all;
    for (std::size_t n = 1; n < book.size() && book[n]; ++n) all.push_back(book[n].get());
    RewriteSlotFile(folder_, all);
    slot_version_ = StatSnapshot(fs, slots);
  }
  return now ? Found::Unchanged : Found::Missing;
}

BookStore::Committed BookStore::Commit(const Slots& known, const Change& change,
                                       const std::string& revision, bool rewrite_text,
                                       Guard guard) {
  const bool guarded = guard == Guard::Check;
  if (rewrite_text) RequireStartingLink();
  Found found = Found::Unchanged;
  if (guarded && (found = Check(known)) == Found::ChangedOutside) return Committed::ChangedOutside;
  const bool missing = found == Found::Missing;
  std::vector<const EntrySlot*> written, old;
  for (int n = change.first; n <= change.last; ++n) {
    const auto at = static_cast<std::size_t>(n);
    written.push_back(change.all[at].get());
    // The slots the book knows lead the range; past them the file's bytes are kept aside.
    if (old.size() + 1 == written.size() && at < known.size() && known[at])
      old.push_back(known[at].get());
  }
  ReplacedSlots replaced;
  std::optional<FileSnapshot> written_text;
  bool slots_written = false;
  auto write_slots = [&] {
    // Writing the new file takes a moment, in which a sync tool may have put its own in place:
    // looked at once more before the slots are written. The check has just seen the bytes, so
    // the file's identity, size and time tell enough now.
    if (rewrite_text && guarded && !UnchangedSinceCheck(missing)) return false;
    slots_written = true;
    if (SlotFileIsLink()) {
      // A link put in the working copy's place is never written through: the copy is made
      // anew in its place, whole, and made the book's again should the commit fail.
      std::vector<const EntrySlot*> all;
      for (int n = 1; n <= change.count; ++n)
        all.push_back(change.all[static_cast<std::size_t>(n)].get());
      RewriteSlotFile(folder_, all);
      return true;
    }
    if (!written.empty()) WriteSlots(folder_, change.first, written, &replaced, old.size());
    return true;
  };
  // The file the new one took the place of, looked at in the same step: a version that
  // arrived after every look before is traded back into place, never lost.
  auto expect_old = [&](const std::optional<FileSnapshot>& out) {
    if (!out || missing) return !out && missing;
    return text_version_ && SameFileAndTime(*text_version_, *out);
  };
  auto put_back_slots = [&] {
    try {
      RestoreSlots(folder_, change.first, old, replaced);
    } catch (...) {
      // What cannot be put back stays in the working copy; the text file, which the next
      // start reads, is the old one all the same.
    }
    // Whatever the slot file holds now, the next write makes it the book's again.
    slot_version_.reset();
  };
  try {
    // The sidecar goes first, holding the entries both as they were and as they will be: a
    // write cut short before scard.txt is replaced finds every old entry's text there still.
    if (rewrite_text) WriteSidecarFor(known, change);
    // The slots are written once the new text file is complete, right before it replaces
    // the old one: only a failure of that last step leaves both files to put back.
    if (rewrite_text) {
      written_text = ExportText(
          folder_, revision, change.count,
          [&](int n) { return change.all[static_cast<std::size_t>(n)].get(); }, write_slots,
          guarded ? TextFileWriter::ExpectOld(expect_old) : TextFileWriter::ExpectOld(),
          WritePlace());
      // Nothing was replaced, and the new file is gone with its writer.
      if (!written_text) {
        if (slots_written) put_back_slots();
        return Committed::ChangedOutside;
      }
    } else {
      write_slots();
    }
  } catch (...) {
    // Both files go back to what they held: the text file was never replaced, and the slot
    // file gets its old bytes back.
    put_back_slots();
    throw;
  }
  RecordVersions(written_text);
  return missing ? Committed::WrittenAnew : Committed::Written;
}

void BookStore::NoteTextLink() {
  FileSystem& fs = folder_.Files();
  const std::string path = folder_.File(EntryTextFileName);
  struct stat info;
  if (fs.LinkStat(path, &info) != 0 || !S_ISLNK(info.st_mode)) {
    link_ = TextLink::Plain;
    return;
  }
  // Only a link the user made to a book of their own is written through: one to a file of
  // someone else's (a synced folder can carry any link) is read, never replaced.
  link_ = TextLink::Refused;
  if (info.st_uid != ::geteuid()) return;
  try {
    const std::string target = ResolveLinks(fs, path);
    struct stat held;
    if (fs.LinkStat(target, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid())
      return;
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
    held_folder_ = std::make_shared<const OpenFolder>(fs, folder);
    held_name_ = slash == std::string::npos ? target : target.substr(slash + 1);
    held_target_ = target;
    link_ = TextLink::Held;
  } catch (const IoError&) {
    // A link that cannot be followed to its end is read as far as it goes, never written.
  }
}

void BookStore::RequireStartingLink() {
  FileSystem& fs = folder_.Files();
  const std::string path = folder_.File(EntryTextFileName);
  if (link_ == TextLink::Unknown) NoteTextLink();
  struct stat info;
  const bool found = fs.LinkStat(path, &info) == 0;
  // A look that fails says nothing of the link: the command fails, and the next one looks again.
  if (!found && errno != ENOENT && errno != ENOTDIR) ThrowFileError("lstat", path, errno);
  const bool is_link = found && S_ISLNK(info.st_mode);
  if (link_ == TextLink::Plain && !is_link) return;
  if (link_ == TextLink::Held && is_link && ResolveLinks(fs, path) == held_target_) return;
  link_ = TextLink::Refused;
  throw IoError(ErrorAccessDenied, LinkRefusedText, "write", path, EPERM);
}

bool BookStore::SlotFileIsLink() const {
  struct stat info;
  return folder_.Files().LinkStat(folder_.File(SlotFileName), &info) == 0 && S_ISLNK(info.st_mode);
}

TextPlace BookStore::WritePlace() const {
  if (link_ != TextLink::Held) return {};
  return {held_folder_.get(), held_name_};
}

bool BookStore::UnchangedSinceCheck(bool missing) const {
  std::optional<FileSnapshot> now = StatSnapshot(folder_.Files(), folder_.File(EntryTextFileName));
  if (!now || missing) return !now && missing;
  return text_version_ && SameFileAndTime(*text_version_, *now);
}

void BookStore::RecordVersions(const std::optional<FileSnapshot>& written_text) {
  // The write is done: a version that cannot be read now is taken at the next check instead.
  try {
    slot_version_ = StatSnapshot(folder_.Files(), folder_.File(SlotFileName));
  } catch (const IoError&) {
    slot_version_.reset();
  }
  if (written_text) text_version_ = written_text;
}

bool BookStore::TextChangedOutside() const {
  FileSystem& fs = folder_.Files();
  const std::string text = folder_.File(EntryTextFileName);
  std::optional<FileSnapshot> now = CurrentSnapshot(fs, text);
  return (now && !(text_version_ && SameSnapshot(fs, text, *text_version_, *now))) ||
         SidecarChangedOutside();
}

bool BookStore::SidecarChangedOutside() const {
  if (sidecar_unknown_) return false;
  std::optional<FileSnapshot> now = StatSnapshot(folder_.Files(), folder_.File(SidecarFileName));
  if (!now || !sidecar_version_) return now.has_value() != sidecar_version_.has_value();
  return !SameFileAndTime(*sidecar_version_, *now);
}

void BookStore::WriteSidecarFor(const Slots& known, const Change& change) {
  Sidecar sidecar;
  bool needed = false;
  for (int n = 1; n <= change.count; ++n) {
    const EntrySlot& slot = *change.all[static_cast<std::size_t>(n)];
    sidecar.current.push_back(RecordOf(n, slot));
    // A scard.txt with bytes above 127 has the sidecar beside it, which tells the next start
    // that the file is in the designed form even where its bytes would read as UTF-8.
    needed = needed || sidecar.current.back().has_text || !IsAsciiText(slot.title) ||
             !IsAsciiText(slot.body);
  }
  // The entries this change replaces, as scard.txt holds them until it is replaced: those of
  // its range, and those past its count, which a delete of the last entries drops without
  // writing any slot.
  const int known_end = static_cast<int>(known.size());
  for (int n = change.first; n < known_end; ++n) {
    const auto at = static_cast<std::size_t>(n);
    if (n > change.last && n <= change.count) continue;
    if (!known[at]) continue;
    if (n <= change.count && at < change.all.size() && change.all[at] &&
        *change.all[at] == *known[at])
      continue;
    sidecar.previous.push_back(RecordOf(n, *known[at]));
    needed = needed || sidecar.previous.back().has_text;
  }
  // A book of ASCII alone needs no sidecar: none is begun for it.
  if (!needed && !StatSnapshot(folder_.Files(), folder_.File(SidecarFileName))) return;
  try {
    WriteSidecar(folder_, sidecar);
  } catch (...) {
    NoteSidecar();
    throw;
  }
  NoteSidecar();
}

void BookStore::NoteSidecar() {
  // A write that failed may still have put its file in place, after the rename: either way
  // the file is this run's, and holds the text of the entries scard.txt holds now.
  try {
    sidecar_version_ = StatSnapshot(folder_.Files(), folder_.File(SidecarFileName));
    sidecar_unknown_ = false;
  } catch (const IoError&) {
    sidecar_unknown_ = true;
  }
}

BookStore::Mark BookStore::Marked() const {
  Mark mark;
  mark.text_ = text_version_;
  mark.sidecar_ = sidecar_version_;
  mark.sidecar_unknown_ = sidecar_unknown_;
  return mark;
}

void BookStore::ReturnTo(const Mark& mark) {
  text_version_ = mark.text_;
  sidecar_version_ = mark.sidecar_;
  sidecar_unknown_ = mark.sidecar_unknown_;
  slot_version_.reset();
}

std::string BookStore::SetAsideText() {
  RequireStartingLink();
  return SetAsideTextFile(folder_);
}

std::string BookStore::KeepTextCopy() {
  return KeepTextFileCopy(folder_, std::time(nullptr));
}

void BookStore::RemoveSlotFileCopies() {
  (void)RemoveSlotFileConflictCopies(folder_);
}

std::vector<std::string> BookStore::ConflictCopies() const {
  return FindConflictCopies(folder_);
}

std::vector<std::string> BookStore::TextCopies() const {
  std::vector<std::string> copies;
  for (const std::string& name : FindConflictCopies(folder_))
    if (name.find('/') == std::string::npos && IsConflictCopyName(name)) copies.push_back(name);
  return copies;
}

std::optional<timespec> BookStore::TextWrittenAt() const {
  if (!text_version_) return std::nullopt;
  return text_version_->modified;
}

std::optional<timespec> BookStore::CopyWrittenAt(const std::string& name) const {
  const std::optional<FileSnapshot> copy = StatSnapshot(folder_.Files(), folder_.File(name));
  if (!copy) return std::nullopt;
  return copy->modified;
}

bool BookStore::ReadCopy(const std::string& name, std::vector<EntrySlot>& slots) const {
  const std::string sidecar = SidecarCopyOf(folder_, name);
  slots.clear();
  ImportFindings found;
  if (!ImportTextFile(
          folder_, name, !sidecar.empty(),
          [&](EntrySlot&& slot) { slots.push_back(std::move(slot)); }, &found))
    return false;
  const Sidecar records = sidecar.empty() ? Sidecar{} : ReadSidecar(folder_, sidecar);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const bool recorded = FindRecord(records, number, RecordOf(number, slots[i]).hash);
    slots[i] = WithSidecarText(records, number, std::move(slots[i]));
    if (!recorded) slots[i].id = 0;
  }
  return true;
}

std::string BookStore::MoveCopyAside(const std::string& name) const {
  const std::string sidecar = SidecarCopyOf(folder_, name);
  std::string moved = ::MoveCopyAside(folder_, name);
  if (!moved.empty() && !sidecar.empty()) (void)::MoveCopyAside(folder_, sidecar);
  return moved;
}
