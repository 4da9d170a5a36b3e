// The entry book: its commands, opening it and reading it again, and showing it through the
// view. Every file operation goes through its BookStore.
#include "EntryBook.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "BookMessages.h"
#include "PastedText.h"
#include "platform/IoError.h"
#include "platform/TextHelpers.h"
#include "platform/Unicode.h"
#include "storage/EntrySidecar.h"

namespace {

// slot as an entry of the book: with identity id, or a new one.
BookStore::Slot EntryOf(EntrySlot slot, std::uint64_t id = 0) {
  slot.id = id ? id : NewEntryId();
  return std::make_shared<const EntrySlot>(std::move(slot));
}

}  // namespace

namespace {
constexpr char CR = '\r';
}

EntryBook::EntryBook(BookView& view, const DataFolder& folder) : view_(view), store_(folder) {}

const EntrySlot& EntryBook::SlotOf(int n) const {
  const Slots& entries = state_.entries;
  if (n < 1 || n >= Size(entries) || !At(entries, n)) throw IoError(ErrorReadBeyondEnd);
  return *At(entries, n);
}

std::string EntryBook::ReadTitle(int n) const {
  return SlotOf(n).title;
}

std::string EntryBook::ReadBody(int n) const {
  return StoredBody(SlotOf(n));
}

EntryBook::Change EntryBook::Replacing(int n, Slot slot, int count, int current) const {
  Change change{{state_.entries, n, n, count}, current};
  if (Size(change.all) <= n) change.all.resize(static_cast<std::size_t>(n) + 1);
  At(change.all, n) = std::move(slot);
  return change;
}

BookStore::Committed EntryBook::Write(State& book, Change change, bool rewrite_text,
                                      BookStore::Guard guard) {
  const BookStore::Committed done =
      store_.Commit(book.entries, change, book.revision, rewrite_text, guard);
  if (done == BookStore::Committed::ChangedOutside) return done;
  book.entries = std::move(change.all);
  book.count = change.count;
  book.current = change.current;
  return done;
}

bool EntryBook::Commit(Change change, bool rewrite_text, bool keep_typed) {
  merged_ = false;
  const BookStore::Guard guard = state_.opened ? BookStore::Guard::Check : BookStore::Guard::None;
  const bool merging = merge_ && rewrite_text && state_.opened;
  std::optional<Change> mine;
  if (merging) mine = change;
  switch (Write(state_, std::move(change), rewrite_text, guard)) {
    case BookStore::Committed::ChangedOutside:
      if (merging) return MergeWithOutside(*mine);
      ReloadFromOutside(keep_typed, true);
      return false;
    case BookStore::Committed::WrittenAnew:
      view_.ShowMessage(WrittenAgainText);
      break;
    case BookStore::Committed::Written:
      break;
  }
  return true;
}

bool EntryBook::CheckedBeforeWriting(bool keep_typed) {
  if (!state_.opened || store_.Check(state_.entries) != BookStore::Found::ChangedOutside)
    return true;
  ReloadFromOutside(keep_typed, true);
  return false;
}

bool EntryBook::TextFileChangedOutside() const {
  return state_.opened && store_.TextChangedOutside();
}

bool EntryBook::ReloadIfChangedOutside() {
  if (!state_.opened || HasUnsavedChanges()) return false;
  if (!TextFileChangedOutside() && !HasCopiesToMerge()) return false;
  ReloadFromOutside(false, false);
  return true;
}

int EntryBook::NumberOfId(std::uint64_t id) const {
  for (int n = 1; id != 0 && n <= state_.count; ++n)
    if (SlotOf(n).id == id) return n;
  return 0;
}

void EntryBook::ReloadFromOutside(bool keep_typed, bool after_command) {
  // The fields' text that is not stored goes over into the book as it is now.
  const bool typed = keep_typed && HasUnsavedChanges();
  const std::string title = view_.TitleText(), contents = view_.ContentsText();
  const bool pending_before = state_.pending_new;
  const std::uint64_t shown = pending_before ? 0 : SlotOf(state_.current).id;
  const int number = state_.current;
  std::optional<Deleted> deleted = std::move(state_.deleted);

  const BookStore::Mark mark = store_.Marked();
  ImportFindings found;
  std::vector<std::string> notices;
  State book;
  // While it is read the book counts as not opened: nothing that a box lets run meanwhile
  // reads it or writes it.
  state_.opened = false;
  try {
    book = ReadBook(found, &state_, notices);
  } catch (...) {
    // The book shown stays, and with it the version it was read from: the next command finds
    // the change again.
    state_.opened = true;
    store_.ReturnTo(mark);
    throw;
  }
  Adopt(std::move(book), notices);
  // A delete the other version knows nothing of can still be undone while idle: the entry
  // goes back at its number into this version. One the other version holds again cannot.
  if (deleted && !after_command && NumberOfId(deleted->entry->id) == 0) {
    deleted->made.clear();
    deleted->moved.clear();
    state_.deleted = std::move(deleted);
  }

  // The entry shown is found again by its identity, never by its number or title: another
  // entry may have either now. An entry not yet added has none to find.
  int n = NumberOfId(shown);
  // Typed text whose entry is gone waits in an entry not yet added: left on whatever entry
  // now has its number, the next save would write over that one.
  if (n == 0 && !typed && number <= state_.count) n = number;
  if (n == 0 && typed) {
    // The entry is gone: the text goes into a new entry, not yet added to the book, which the
    // next save adds.
    state_.current = state_.count + 1;
    state_.pending_new = true;
    view_.SetItemNumber(DecimalText(state_.current));
    view_.SelectListItem(-1);
    if (after_command) view_.FocusTitle();
  } else {
    state_.current = n > 0 ? n : std::min(number, state_.count);
    // A book read again while the user works in another program leaves the focus there.
    Display(state_.current, false, after_command);
    view_.SelectListItem(state_.current - 1);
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
  for (const std::string& name : store_.ConflictCopies())
    if (told_copies_.insert(name).second) fresh.push_back(name);
  if (!fresh.empty()) notices.push_back(ConflictCopiesText(fresh));
}

void EntryBook::OpenEntries() {
  ImportFindings found;
  // The working copy is rebuilt from scard.txt: copies of it a sync tool made are only clutter.
  store_.RemoveSlotFileCopies();
  try {
    std::vector<std::string> notices;
    State book = ReadBook(found, nullptr, notices);
    Adopt(std::move(book), notices);
  } catch (const std::bad_alloc&) {
    // What the import had built is freed by now, which leaves room for the message; the book
    // is left as before the start.
    state_ = State();
    throw std::runtime_error(OutOfMemoryText(found.size));
  }
}

EntryBook::State EntryBook::ReadBook(ImportFindings& found, const State* keep,
                                     std::vector<std::string>& notices) {
  State book;
  Change change;
  change.all.emplace_back();  // slot 0
  const bool exists = store_.Read(
      [&](EntrySlot&& slot) {
        change.all.push_back(std::make_shared<const EntrySlot>(std::move(slot)));
      },
      found, keep ? &keep->entries : nullptr);
  const int imported = Size(change.all) - 1;
  // What was read is the base for copies found from now on; the one before, for copies found now.
  Slots just_read = change.all;
  const std::optional<timespec> just_written = store_.TextWrittenAt();
  if (exists && imported == 0) {
    // The program never writes a file without an entry: this one was written by something
    // else (another line-end convention, say), so it is kept before a new book is begun, or
    // before the book read earlier is written again.
    std::string kept = store_.SetAsideText();
    std::string text = keep ? std::string(NoEntryReadOutsideText) + kept + "." + BookKeptText
                            : std::string(NoEntryReadText) + kept + ".";
    view_.ShowMessage(text);
  }
  // The files are the ones just read: nothing to check them against before the write.
  const BookStore::Guard unchecked = BookStore::Guard::None;
  if (imported > 0) {
    // Every command rewrites the text file from the book: what the book could not take is
    // copied aside first, while the file still holds it.
    // A file in another form than the export's is copied so too: the first command writes it
    // in the designed form.
    std::string kept;
    auto copy = [&] { return kept.empty() ? kept = store_.KeepTextCopy() : kept; };
    if (found.Cut()) notices.push_back(CutOnStartText(found, copy()));
    if (!found.Designed()) notices.push_back(OtherFormText(found, copy()));
    change.first = 1;
    change.last = change.count = imported;
    // The text file is what was just read: only the slot file is rebuilt from it.
    (void)Write(book, std::move(change), false, unchecked);
  } else if (keep) {
    Change again{{keep->entries, 1, keep->count, keep->count},
                 std::min(keep->current, keep->count)};
    (void)Write(book, std::move(again), true, unchecked);
  } else {
    view_.SetTitleText("a");
    view_.SetContentsText("b");
    Slot first = EntryOf(MakeSlot(view_.TitleText(), view_.ContentsText()));
    (void)Write(book, Change{{Slots{nullptr, std::move(first)}, 1, 1, 1}, 1}, true, unchecked);
  }
  if (merge_) MergeConflictCopies(book, read_, read_written_, notices);
  AddConflictNotice(notices);
  read_ = std::move(just_read);
  read_written_ = just_written;
  return book;
}

void EntryBook::Adopt(State book, const std::vector<std::string>& notices) {
  // One box for all that the read found, once the book stands.
  if (!notices.empty()) {
    std::string text = notices.front();
    for (std::size_t i = 1; i < notices.size(); ++i) text += "\n\n" + notices[i];
    view_.ShowMessage(text);
  }
  state_ = std::move(book);
  // The user's clipboard stays as it was: only a pick or a delete offers an entry. The focus
  // moves only once the book is open.
  Display(state_.current, false, false);
  FillEntryList();
  state_.opened = true;
}

void EntryBook::Display(int n, bool offer, bool focus) {
  std::string title = Trim(ReadTitle(n));
  std::string body = Trim(ReadBody(n));
  view_.SetTitleText(title);
  view_.SetContentsText(body);
  if (offer && !body.empty()) view_.OfferContents();
  view_.SetItemNumber(DecimalText(state_.current));
  if (state_.opened && focus) view_.FocusTitle();
}

void EntryBook::ShowEntry(int n) {
  Display(n, true);
}

void EntryBook::FillEntryList() {
  std::vector<std::string> titles;
  titles.reserve(state_.count > 0 ? static_cast<std::size_t>(state_.count) : 0);
  for (int i = 1; i <= state_.count; ++i) titles.push_back(Trim(SlotOf(i).title));
  view_.SetListItems(titles);
  view_.SelectListItem(state_.current - 1);
}

bool EntryBook::RefusedBeforeOpening() {
  // A book that was never opened must not be written back over the stored entries.
  if (state_.opened) return false;
  view_.ShowMessage(BookNotOpenText);
  return true;
}

bool EntryBook::HasUnsavedChanges() const {
  if (!state_.opened) return false;
  std::string title = view_.TitleText(), contents = view_.ContentsText();
  if (state_.pasted && state_.pasted->number == state_.current && state_.pasted->title == title &&
      state_.pasted->contents == contents)
    return false;
  EntrySlot typed = MakeSlot(Trim(title), Trim(contents));
  // An entry not yet added holds nothing.
  if (state_.pending_new) return !Trim(typed.title).empty() || !Trim(StoredBody(typed)).empty();
  return Trim(typed.title) != Trim(ReadTitle(state_.current)) ||
         Trim(StoredBody(typed)) != Trim(ReadBody(state_.current));
}

void EntryBook::DropPendingEntry() {
  if (!state_.pending_new) return;
  state_.pending_new = false;
  state_.current = state_.count;
  view_.SelectListItem(state_.current - 1);
  view_.SetItemNumber(DecimalText(state_.current));
}

bool EntryBook::SettleUnsavedChanges() {
  // An entry not yet added is saved or given up here, like any other edit.
  if (!HasUnsavedChanges()) {
    DropPendingEntry();
    return true;
  }
  switch (view_.AskToSaveChanges(SaveChangesText(state_.current))) {
    case SaveAnswer::Save:
      return SaveCurrentEntry();
    case SaveAnswer::Discard:
      DropPendingEntry();
      return true;
    case SaveAnswer::Cancel:
      break;
  }
  return false;
}

bool EntryBook::NewEntry() {
  if (RefusedBeforeOpening()) return false;
  if (state_.count >= MaxNewEntries) {
    view_.ShowMessage(TooManyEntriesText);
    return false;
  }
  if (!SettleUnsavedChanges()) return false;
  int n = state_.count + 1;
  if (!Commit(Replacing(n, EntryOf(MakeSlot("", "")), n, n))) return false;
  if (merged_) return true;
  view_.SetItemNumber(DecimalText(state_.current));
  view_.SetTitleText("");
  view_.SetContentsText("");
  view_.AddListItem("");
  view_.SelectListItem(state_.current - 1);
  return true;
}

bool EntryBook::SaveCurrentEntry() {
  if (RefusedBeforeOpening()) return false;
  int unstorable = view_.UnstorableCharacters();
  if (unstorable > 0 && !view_.ConfirmSave(UnstorableQuestionText(unstorable))) return false;
  std::string body = Trim(view_.ContentsText());
  if (CodePointCount(body) > MaxBodyLength) view_.ShowMessage(ShortenedText);
  // A pending entry is added by its first save.
  const bool adding = state_.pending_new;
  // A saved entry stays the same entry.
  Slot slot =
      EntryOf(MakeSlot(Trim(view_.TitleText()), body), adding ? 0 : SlotOf(state_.current).id);
  if (!Commit(
          Replacing(state_.current, slot, adding ? state_.current : state_.count, state_.current)))
    return false;
  if (adding) state_.pending_new = false;
  if (merged_) return true;
  if (adding) {
    view_.AddListItem(Trim(slot->title));
  } else {
    view_.RenameListItem(state_.current - 1, Trim(slot->title));
  }
  view_.SelectListItem(state_.current - 1);
  if (unstorable > 0) {
    // The fields would otherwise go on showing characters the book does not hold.
    view_.SetTitleText(Trim(ReadTitle(state_.current)));
    view_.SetContentsText(Trim(ReadBody(state_.current)));
  }
  return true;
}

void EntryBook::DeleteCurrentEntry() {
  if (RefusedBeforeOpening()) return;
  if (state_.pending_new) {
    // An entry not yet added is given up, once its text is settled, rather than a stored one
    // that is not shown deleted in its place; saved, it is deleted as any entry is.
    const int count_before = state_.count;
    if (!SettleUnsavedChanges()) return;
    if (state_.count == count_before) {
      Display(state_.current, false);
      return;
    }
  }
  if (state_.count == 1) {
    view_.ShowMessage(SingleEntryText);
    return;
  }
  if (!SettleUnsavedChanges()) return;
  // Every later entry moves one slot down as it reads back: its title as stored, its body
  // without trailing blanks. The old last slot stays in the file as it was.
  int n = state_.current;
  Change change{{state_.entries, n, state_.count - 1, state_.count - 1}, state_.current};
  Deleted deleted{n, At(state_.entries, n), {}, {}};
  for (int i = n; i < state_.count; ++i) {
    const Slot& next = At(state_.entries, i + 1);
    At(change.all, i) =
        ReadsBackAsWritten(*next)
            ? next
            : std::make_shared<const EntrySlot>(MakeSlot(next->title, StoredBody(*next)));
    deleted.made.push_back(At(change.all, i));
    deleted.moved.push_back(next);
  }
  if (change.current > change.count) change.current = change.count;
  if (!Commit(std::move(change))) return;
  state_.deleted = std::move(deleted);
  if (merged_) {
    // The merge moved the entries: the deleted one goes back at its number, among them.
    state_.deleted->made.clear();
    state_.deleted->moved.clear();
    ShowEntry(state_.current);
    return;
  }
  view_.RemoveListItem(n - 1);
  view_.SelectListItem(state_.current - 1);
  ShowEntry(state_.current);
}

bool EntryBook::CanUndoDelete() const {
  return state_.opened && state_.deleted.has_value();
}

void EntryBook::UndoDelete() {
  if (!CanUndoDelete() || !SettleUnsavedChanges()) return;
  const Deleted& deleted = *state_.deleted;
  // Only a delete shrinks the book, and it replaces what is remembered; the end is where an
  // entry goes whose number no longer exists all the same.
  int n = std::min(deleted.number, state_.count + 1);
  int count = state_.count + 1;
  Change change{{state_.entries, n, count, count}, n};
  if (Size(change.all) <= count) change.all.resize(static_cast<std::size_t>(count) + 1);
  At(change.all, n) = deleted.entry;
  for (int i = n; i < count; ++i) {
    const Slot& slot = At(state_.entries, i);
    auto k = static_cast<std::size_t>(i - n);
    // An entry that the delete moved down and nothing has touched since goes back up as the
    // slot it was, not as the one it read back as: both files return to their bytes.
    At(change.all, i + 1) =
        k < deleted.made.size() && deleted.made[k] == slot ? deleted.moved[k] : slot;
  }
  if (!Commit(std::move(change))) return;
  state_.deleted.reset();
  Display(state_.current, false);
  view_.InsertListItem(n - 1, Trim(ReadTitle(n)));
  view_.SelectListItem(state_.current - 1);
}

bool EntryBook::PasteEntry() {
  if (RefusedBeforeOpening()) return false;
  // Title and body come from the clipboard's text itself, not from the field, which shows
  // only its beginning. Without text there is nothing to make an entry of, and the fields'
  // edits are no reason to ask about.
  std::string pasted = view_.ClipboardText();
  if (pasted.empty()) {
    view_.ShowMessage(NoClipboardTextText);
    return false;
  }
  if (!SettleUnsavedChanges()) return false;
  // The fields are about to show the clipboard's text: a book changed outside is read again
  // while they still show what they did.
  if (merge_ && state_.opened && store_.TextChangedOutside()) ReloadFromOutside(false, false);
  if (!CheckedBeforeWriting(true)) return false;
  int unstorable = view_.UnstorableClipboardCharacters();
  std::string title_before = view_.TitleText();
  std::string contents_before = view_.ContentsText();
  try {
    // Cut between two characters: a continuation byte never starts what is left out.
    std::size_t shown = std::min(pasted.size(), ShownPasteLength);
    while (shown > 0 && shown < pasted.size() &&
           (static_cast<unsigned char>(pasted[shown]) & 0xC0) == 0x80)
      --shown;
    view_.SetContentsText(pasted.substr(0, shown));
    // Enough of the text for the title's characters, whatever their runs of line breaks.
    constexpr std::size_t TitleSource = 4096;
    std::string title = Trim(CutToCodePoints(
        CleanPastedText(CutToCodePoints(pasted, TitleSource), false), PastedTitleLength));
    view_.SetTitleText(title);
    std::string body = Trim(CleanPastedText(pasted, true));
    if (CodePointCount(body) > MaxBodyLength) view_.ShowMessage(ShortenedText);
    int n = state_.count + 1;
    // Should the book have changed outside since, the fields show the clipboard's text, which
    // is not the user's to keep: the book read again shows its own entry.
    if (!Commit(Replacing(n, EntryOf(MakeSlot(title, body)), n, n), true, false)) return false;
  } catch (...) {
    view_.SetTitleText(title_before);
    view_.SetContentsText(contents_before);
    throw;
  }
  if (!merged_) {
    view_.AddListItem(Trim(ReadTitle(state_.current)));
    view_.SelectListItem(state_.current - 1);
    view_.SetItemNumber(DecimalText(state_.current));
  }
  state_.pasted = Shown{state_.current, view_.TitleText(), view_.ContentsText()};
  if (unstorable > 0) view_.ShowMessage(UnstorableText(unstorable));
  return true;
}

void EntryBook::SelectEntry() {
  int index = view_.SelectedListItem();
  if (index < 0 || index >= state_.count) return;
  if (HasUnsavedChanges()) {
    // Picking the entry whose edits the fields hold keeps them: showing it again would
    // throw them away, and there is nothing else to go to.
    if (index + 1 == state_.current) return;
    bool go_on = false;
    try {
      go_on = SettleUnsavedChanges();
    } catch (...) {
      view_.SelectListItem(state_.current - 1);
      throw;
    }
    // A save selects the saved entry in the list: the pick is selected again.
    view_.SelectListItem(go_on ? index : state_.current - 1);
    if (!go_on) return;
  }
  state_.pending_new = false;
  state_.current = index + 1;
  ShowEntry(state_.current);
}

bool EntryBook::SaveOnEnter(char key) {
  if (key != CR) return true;
  if (!SaveCurrentEntry()) return false;
  view_.FocusContents();
  return true;
}
