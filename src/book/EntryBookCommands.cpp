// The entry commands of EntryBook: each works out the book's new state aside and commits it.
#include "EntryBook.h"

#include <algorithm>

#include "BookMessages.h"
#include "PastedText.h"
#include "platform/TextHelpers.h"

namespace {
constexpr char CR = '\r';
}

bool EntryBook::RefusedBeforeOpening() {
  // A book that was never opened must not be written back over the stored entries.
  if (opened_) return false;
  view_.ShowMessage(BookNotOpenText);
  return true;
}

bool EntryBook::HasUnsavedChanges() const {
  if (!opened_) return false;
  std::string title = view_.TitleText(), contents = view_.ContentsText();
  if (pasted_ && pasted_->number == current_ && pasted_->title == title &&
      pasted_->contents == contents)
    return false;
  EntrySlot typed = MakeSlot(Trim(title), Trim(contents));
  // An entry not yet added holds nothing.
  if (pending_new_) return !Trim(typed.title).empty() || !Trim(StoredBody(typed)).empty();
  return Trim(typed.title) != Trim(ReadTitle(current_)) ||
         Trim(StoredBody(typed)) != Trim(ReadBody(current_));
}

void EntryBook::DropPendingEntry() {
  if (!pending_new_) return;
  pending_new_ = false;
  current_ = count_;
  view_.SelectListItem(current_ - 1);
  view_.SetItemNumber(DecimalText(current_));
}

bool EntryBook::SettleUnsavedChanges() {
  // An entry not yet added is saved or given up here, like any other edit.
  if (!HasUnsavedChanges()) {
    DropPendingEntry();
    return true;
  }
  switch (view_.AskToSaveChanges(SaveChangesText(current_))) {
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
  if (count_ >= MaxNewEntries) {
    view_.ShowMessage(TooManyEntriesText);
    return false;
  }
  if (!SettleUnsavedChanges()) return false;
  int n = count_ + 1;
  if (!Commit(Replacing(n, std::make_shared<const EntrySlot>(MakeSlot("", "")), n, n)))
    return false;
  view_.SetItemNumber(DecimalText(current_));
  view_.SetTitleText("");
  view_.SetContentsText("");
  view_.AddListItem("");
  view_.SelectListItem(current_ - 1);
  return true;
}

bool EntryBook::SaveCurrentEntry() {
  if (RefusedBeforeOpening()) return false;
  int unstorable = view_.UnstorableCharacters();
  if (unstorable > 0 && !view_.ConfirmSave(UnstorableQuestionText(unstorable))) return false;
  std::string body = Trim(view_.ContentsText());
  if (body.size() > MaxBodyLength) view_.ShowMessage(ShortenedText);
  auto slot = std::make_shared<const EntrySlot>(MakeSlot(Trim(view_.TitleText()), body));
  // A pending entry is added by its first save.
  const bool adding = pending_new_;
  if (!Commit(Replacing(current_, slot, adding ? current_ : count_, current_))) return false;
  if (adding) {
    pending_new_ = false;
    view_.AddListItem(Trim(slot->title));
  } else {
    view_.RenameListItem(current_ - 1, Trim(slot->title));
  }
  view_.SelectListItem(current_ - 1);
  if (unstorable > 0) {
    // The fields would otherwise go on showing characters the book does not hold.
    view_.SetTitleText(Trim(ReadTitle(current_)));
    view_.SetContentsText(Trim(ReadBody(current_)));
  }
  return true;
}

void EntryBook::DeleteCurrentEntry() {
  if (RefusedBeforeOpening()) return;
  if (pending_new_) {
    // An entry not yet added is given up, once its text is settled, rather than a stored one
    // that is not shown deleted in its place; saved, it is deleted as any entry is.
    const int count_before = count_;
    if (!SettleUnsavedChanges()) return;
    if (count_ == count_before) {
      Display(current_, false);
      return;
    }
  }
  if (count_ == 1) {
    view_.ShowMessage(SingleEntryText);
    return;
  }
  if (!SettleUnsavedChanges()) return;
  // Every later entry moves one slot down as it reads back: its title as stored, its body
  // without trailing blanks. The old last slot stays in the file as it was.
  int n = current_;
  Change change{slots_, n, count_ - 1, count_ - 1, current_};
  Deleted deleted{n, At(slots_, n), {}, {}};
  for (int i = n; i < count_; ++i) {
    const Slot& next = At(slots_, i + 1);
    At(change.all, i) =
        ReadsBackAsWritten(*next)
            ? next
            : std::make_shared<const EntrySlot>(MakeSlot(next->title, StoredBody(*next)));
    deleted.made.push_back(At(change.all, i));
    deleted.moved.push_back(next);
  }
  if (change.current > change.count) change.current = change.count;
  if (!Commit(std::move(change))) return;
  deleted_ = std::move(deleted);
  view_.RemoveListItem(n - 1);
  view_.SelectListItem(current_ - 1);
  ShowEntry(current_);
}

bool EntryBook::CanUndoDelete() const {
  return opened_ && deleted_.has_value();
}

void EntryBook::UndoDelete() {
  if (!CanUndoDelete() || !SettleUnsavedChanges()) return;
  const Deleted& deleted = *deleted_;
  // Only a delete shrinks the book, and it replaces what is remembered; the end is where an
  // entry goes whose number no longer exists all the same.
  int n = std::min(deleted.number, count_ + 1);
  int count = count_ + 1;
  Change change{slots_, n, count, count, n};
  if (Size(change.all) <= count) change.all.resize(static_cast<std::size_t>(count) + 1);
  At(change.all, n) = deleted.entry;
  for (int i = n; i < count; ++i) {
    const Slot& slot = At(slots_, i);
    auto k = static_cast<std::size_t>(i - n);
    // An entry that the delete moved down and nothing has touched since goes back up as the
    // slot it was, not as the one it read back as: both files return to their bytes.
    At(change.all, i + 1) =
        k < deleted.made.size() && deleted.made[k] == slot ? deleted.moved[k] : slot;
  }
  if (!Commit(std::move(change))) return;
  deleted_.reset();
  Display(current_, false);
  FillEntryList();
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
  if (!CheckedBeforeWriting(true)) return false;
  int unstorable = view_.UnstorableClipboardCharacters();
  std::string title_before = view_.TitleText();
  std::string contents_before = view_.ContentsText();
  try {
    view_.SetContentsText(pasted.substr(0, ShownPasteLength));
    std::string title = Trim(CleanPastedText(pasted.substr(0, PastedTitleLength), false));
    view_.SetTitleText(title);
    std::string body = Trim(CleanPastedText(pasted, true));
    if (body.size() > MaxBodyLength) view_.ShowMessage(ShortenedText);
    int n = count_ + 1;
    // Should the book have changed outside since, the fields show the clipboard's text, which
    // is not the user's to keep: the book read again shows its own entry.
    if (!Commit(Replacing(n, std::make_shared<const EntrySlot>(MakeSlot(title, body)), n, n), true,
                false))
      return false;
  } catch (...) {
    view_.SetTitleText(title_before);
    view_.SetContentsText(contents_before);
    throw;
  }
  view_.AddListItem(Trim(ReadTitle(current_)));
  view_.SelectListItem(current_ - 1);
  view_.SetItemNumber(DecimalText(current_));
  pasted_ = Shown{current_, view_.TitleText(), view_.ContentsText()};
  if (unstorable > 0) view_.ShowMessage(UnstorableText(unstorable));
  return true;
}

void EntryBook::SelectEntry() {
  int index = view_.SelectedListItem();
  if (index < 0 || index >= count_) return;
  if (HasUnsavedChanges()) {
    // Picking the entry whose edits the fields hold keeps them: showing it again would
    // throw them away, and there is nothing else to go to.
    if (index + 1 == current_) return;
    bool go_on = false;
    try {
      go_on = SettleUnsavedChanges();
    } catch (...) {
      view_.SelectListItem(current_ - 1);
      throw;
    }
    // A save selects the saved entry in the list: the pick is selected again.
    view_.SelectListItem(go_on ? index : current_ - 1);
    if (!go_on) return;
  }
  pending_new_ = false;
  current_ = index + 1;
  ShowEntry(current_);
}

bool EntryBook::SaveOnEnter(char key) {
  if (key != CR) return true;
  if (!SaveCurrentEntry()) return false;
  view_.FocusContents();
  return true;
}
