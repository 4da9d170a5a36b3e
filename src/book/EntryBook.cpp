#include "EntryBook.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <new>
#include <stdexcept>

#include "BookMessages.h"
#include "platform/IoError.h"
#include "platform/TextHelpers.h"
#include "storage/ConflictCopies.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"

EntryBook::EntryBook(BookView& view, const DataFolder& folder) : view_(view), folder_(folder) {}

const EntrySlot& EntryBook::SlotOf(int n) const {
  if (n < 1 || n >= Size(slots_) || !At(slots_, n)) throw IoError(ErrorReadBeyondEnd);
  return *At(slots_, n);
}

std::string EntryBook::ReadTitle(int n) const {
  return SlotOf(n).title;
}

std::string EntryBook::ReadBody(int n) const {
  return StoredBody(SlotOf(n));
}

EntryBook::Change EntryBook::Replacing(int n, Slot slot, int count, int current) const {
  Change change{slots_, n, n, count, current};
  if (Size(change.all) <= n) change.all.resize(static_cast<std::size_t>(n) + 1);
  At(change.all, n) = std::move(slot);
  return change;
}

bool EntryBook::Commit(Change change, bool rewrite_text, bool keep_typed) {
  bool missing = false;
  if (opened_ && !CheckFiles(&missing)) {
    ReloadFromOutside(keep_typed, true);
    return false;
  }
  std::vector<const EntrySlot*> written, old;
  for (int n = change.first; n <= change.last; ++n) {
    written.push_back(At(change.all, n).get());
    // The slots the book knows lead the range; past them the file's bytes are kept aside.
    if (old.size() + 1 == written.size() && n < Size(slots_) && At(slots_, n))
      old.push_back(At(slots_, n).get());
  }
  ReplacedSlots replaced;
  std::optional<FileSnapshot> written_text;
  auto write_slots = [&] {
    // Writing the new file takes a moment, in which a sync tool may have put its own in place:
    // looked at once more, right before anything is replaced. The check has just seen the
    // bytes, so the file's identity, size and time tell enough now.
    if (rewrite_text && opened_ && !UnchangedSinceCheck(missing)) throw ChangedWhileWriting{};
    if (!written.empty()) WriteSlots(folder_, change.first, written, &replaced, old.size());
  };
  try {
    // The slots are written once the new text file is complete, right before it replaces
    // the old one: only a failure of that last step leaves both files to put back.
    if (rewrite_text)
      written_text = ExportText(
          folder_, revision_, change.count, [&](int n) { return At(change.all, n).get(); },
          write_slots);
    else
      write_slots();
  } catch (const ChangedWhileWriting&) {
    // Nothing was replaced, and the new file is gone with its writer.
    ReloadFromOutside(keep_typed, true);
    return false;
  } catch (...) {
    // Both files go back to what they held: the text file was never replaced, and the slot
    // file gets its old bytes back.
    try {
      RestoreSlots(folder_, change.first, old, replaced);
    } catch (...) {
      // What cannot be put back stays in the working copy; the text file, which the next
      // start reads, is the old one all the same.
    }
    // Whatever the slot file holds now, the next write makes it the book's again.
    slot_version_.reset();
    throw;
  }
  slots_ = std::move(change.all);
  count_ = change.count;
  current_ = change.current;
  RecordVersions(written_text);
  if (missing) view_.ShowMessage(WrittenAgainText);
  return true;
}

bool EntryBook::CheckFiles(bool* missing) {
  FileSystem& fs = folder_.Files();
  std::optional<FileSnapshot> folder = StatSnapshot(fs, folder_.Path());
  if (!folder || !folder_version_ || folder->device != folder_version_->device ||
      folder->inode != folder_version_->inode) {
    IoError error = FileError("stat", folder_.Path(), ENOENT);
    throw IoError(error.Code(), FolderGoneText, error.Operation(), error.Path(), error.Errno());
  }
  const std::string text = folder_.File(EntryTextFileName);
  std::optional<FileSnapshot> now = CurrentSnapshot(fs, text);
  *missing = !now;
  if (now) {
    if (!text_version_) return false;
    // Decided before the bytes are compared: a change after the comparison could otherwise
    // still keep the time stamp.
    const bool settled = TimeStampSettled(*text_version_);
    if (!SameSnapshot(fs, text, *text_version_, *now)) return false;
    if (settled) text_version_->content.reset();
  }
  // The slot file is only a working copy of the book, which holds all of it: one that changed
  // from outside, or was cut or removed, is simply made the book's again.
  const std::string slots = folder_.File(SlotFileName);
  std::optional<FileSnapshot> dat = StatSnapshot(fs, slots);
  if (!slot_version_ || !dat || !SameSnapshot(fs, slots, *slot_version_, *dat)) {
    std::vector<const EntrySlot*> all;
    for (int n = 1; n < Size(slots_); ++n) {
      if (!At(slots_, n)) break;
      all.push_back(At(slots_, n).get());
    }
    RewriteSlotFile(folder_, all);
    slot_version_ = StatSnapshot(fs, slots);
  }
  return true;
}

bool EntryBook::UnchangedSinceCheck(bool missing) const {
  std::optional<FileSnapshot> now = StatSnapshot(folder_.Files(), folder_.File(EntryTextFileName));
  if (!now || missing) return !now && missing;
  return text_version_ && SameFileAndTime(*text_version_, *now);
}

bool EntryBook::CheckedBeforeWriting(bool keep_typed) {
  bool missing = false;
  if (!opened_ || CheckFiles(&missing)) return true;
  ReloadFromOutside(keep_typed, true);
  return false;
}

void EntryBook::RecordVersions(const std::optional<FileSnapshot>& written_text) {
  // The write is done: a version that cannot be read now is taken at the next check instead.
  try {
    slot_version_ = StatSnapshot(folder_.Files(), folder_.File(SlotFileName));
  } catch (const IoError&) {
    slot_version_.reset();
  }
  if (!written_text) return;
  text_version_ = written_text;
}

bool EntryBook::TextFileChangedOutside() const {
  if (!opened_) return false;
  FileSystem& fs = folder_.Files();
  const std::string text = folder_.File(EntryTextFileName);
  std::optional<FileSnapshot> now = CurrentSnapshot(fs, text);
  return now && !(text_version_ && SameSnapshot(fs, text, *text_version_, *now));
}

bool EntryBook::ReloadIfChangedOutside() {
  if (!opened_ || HasUnsavedChanges() || !TextFileChangedOutside()) return false;
  ReloadFromOutside(false, false);
  return true;
}

int EntryBook::NumberOfTitle(const std::string& title, int preferred) const {
  if (preferred >= 1 && preferred <= count_ && Trim(ReadTitle(preferred)) == title)
    return preferred;
  for (int n = 1; n <= count_; ++n)
    if (Trim(ReadTitle(n)) == title) return n;
  return 0;
}

void EntryBook::ReloadFromOutside(bool keep_typed, bool after_command) {
  // The fields' text that is not stored goes over into the book as it is now.
  const bool typed = keep_typed && HasUnsavedChanges();
  const std::string title = view_.TitleText(), contents = view_.ContentsText();
  const std::string shown = pending_new_ ? std::string() : Trim(ReadTitle(current_));
  const int number = current_;
  const bool pending_before = pending_new_;
  pending_new_ = false;

  Change before{slots_, 1, count_, count_, std::min(current_, count_)};
  std::optional<FileSnapshot> text_before = text_version_;
  std::optional<Deleted> deleted_before = std::move(deleted_);
  std::optional<Shown> pasted_before = std::move(pasted_);
  deleted_.reset();
  pasted_.reset();
  opened_ = false;
  try {
    slots_ = Slots();
    ImportFindings found;
    OpenFrom(found, &before);
  } catch (...) {
    // The book shown stays, and with it the version it was read from: the next command finds
    // the change again.
    slots_ = std::move(before.all);
    count_ = before.count;
    current_ = before.current;
    text_version_ = text_before;
    slot_version_.reset();
    deleted_ = std::move(deleted_before);
    pasted_ = std::move(pasted_before);
    pending_new_ = pending_before;
    current_ = number;
    opened_ = true;
    throw;
  }
  // The entry shown is found again by its title; an entry not yet added has none to find.
  int n = pending_before ? 0 : NumberOfTitle(shown, number);
  // Typed text whose entry is gone waits in an entry not yet added: left on whatever entry
  // now has its number, the next save would write over that one.
  if (n == 0 && !typed && number <= count_) n = number;
  if (n == 0 && typed) {
    // The entry is gone: the text goes into a new entry, not yet added to the book, which the
    // next save adds.
    current_ = count_ + 1;
    pending_new_ = true;
    view_.SetItemNumber(DecimalText(current_));
    view_.SelectListItem(-1);
    if (after_command) view_.FocusTitle();
  } else {
    current_ = n > 0 ? n : std::min(number, count_);
    // A book read again while the user works in another program leaves the focus there.
    Display(current_, false, after_command);
    view_.SelectListItem(current_ - 1);
  }
  if (typed) {
    view_.SetTitleText(title);
    view_.SetContentsText(contents);
  }
  if (after_command)
    view_.ShowMessage(std::string(ChangedOutsideText) + (typed ? TypedTextKeptText : ""));
}

void EntryBook::AddConflictNotice(std::vector<std::string>& notices) {
  std::vector<std::string> fresh;
  for (const std::string& name : FindConflictCopies(folder_))
    if (told_copies_.insert(name).second) fresh.push_back(name);
  if (!fresh.empty()) notices.push_back(ConflictCopiesText(fresh));
}

void EntryBook::OpenEntries() {
  ImportFindings found;
  try {
    OpenFrom(found);
  } catch (const std::bad_alloc&) {
    // What the import had built is freed by now, which leaves room for the message; the book
    // is left as before the start.
    slots_ = Slots();
    count_ = 0;
    current_ = 1;
    throw std::runtime_error(OutOfMemoryText(found.size));
  }
}

void EntryBook::OpenFrom(ImportFindings& found, const Change* keep) {
  FileSystem& fs = folder_.Files();
  folder_version_ = StatSnapshot(fs, folder_.Path());
  // The version before the read is the one noted: a change while the file is read makes it
  // differ, so that the next command reads the file again rather than write over it.
  std::optional<FileSnapshot> version = CurrentSnapshot(fs, folder_.File(EntryTextFileName));
  Change change;
  change.all.emplace_back();  // slot 0
  bool exists = ImportText(
      folder_,
      [&](EntrySlot&& slot) {
        change.all.push_back(std::make_shared<const EntrySlot>(std::move(slot)));
      },
      &found);
  text_version_ = version;
  int imported = Size(change.all) - 1;
  std::vector<std::string> notices;
  if (exists && imported == 0) {
    // The program never writes a file without an entry: this one was written by something
    // else (another line-end convention, say), so it is kept before a new book is begun, or
    // before the book read earlier is written again.
    std::string kept = SetAsideTextFile(folder_);
    std::string text = keep ? std::string(NoEntryReadOutsideText) + kept + "." + BookKeptText
                            : std::string(NoEntryReadText) + kept + ".";
    if (found.looks_like_utf8) text += std::string("\n\n") + Utf8TextFileText;
    view_.ShowMessage(text);
  }
  if (imported > 0) {
    // Every command rewrites the text file from the book: what the book could not take is
    // copied aside first, while the file still holds it.
    if (found.Cut())
      notices.push_back(CutOnStartText(found, KeepTextFileCopy(folder_, std::time(nullptr))));
    if (found.looks_like_utf8) notices.emplace_back(Utf8TextFileText);
    change.first = 1;
    change.last = change.count = imported;
    // The text file is what was just read: only the slot file is rebuilt from it.
    (void)Commit(std::move(change), false);
  } else if (keep) {
    (void)Commit(*keep);
  } else {
    view_.SetTitleText("a");
    view_.SetContentsText("b");
    (void)Commit(Replacing(
        1, std::make_shared<const EntrySlot>(MakeSlot(view_.TitleText(), view_.ContentsText())), 1,
        1));
  }
  AddConflictNotice(notices);
  // One box for all that the start found, once the book stands.
  if (!notices.empty()) {
    std::string text = notices.front();
    for (std::size_t i = 1; i < notices.size(); ++i) text += "\n\n" + notices[i];
    view_.ShowMessage(text);
  }
  // The user's clipboard stays as it was: only a pick or a delete offers an entry.
  Display(current_, false);
  FillEntryList();
  opened_ = true;
}

void EntryBook::Display(int n, bool offer, bool focus) {
  std::string title = Trim(ReadTitle(n));
  std::string body = Trim(ReadBody(n));
  view_.SetTitleText(title);
  view_.SetContentsText(body);
  if (offer && !body.empty()) view_.OfferContents();
  view_.SetItemNumber(DecimalText(current_));
  if (opened_ && focus) view_.FocusTitle();
}

void EntryBook::ShowEntry(int n) {
  Display(n, true);
}

void EntryBook::FillEntryList() {
  std::vector<std::string> titles;
  titles.reserve(count_ > 0 ? static_cast<std::size_t>(count_) : 0);
  for (int i = 1; i <= count_; ++i) titles.push_back(Trim(SlotOf(i).title));
  view_.SetListItems(titles);
  view_.SelectListItem(current_ - 1);
}
