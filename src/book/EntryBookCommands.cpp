// The entry commands of EntryBook: each works out the book's new state aside and commits it.
#include "EntryBook.h"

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

bool EntryBook::NewEntry() {
  if (RefusedBeforeOpening()) return false;
  if (count_ >= MaxNewEntries) {
    view_.ShowMessage(TooManyEntriesText);
    return false;
  }
  int n = count_ + 1;
  Commit(Replacing(n, std::make_shared<const EntrySlot>(MakeSlot("", "")), n, n));
  view_.SetItemNumber(DecimalText(current_));
  view_.SetTitleText("");
  view_.SetContentsText("");
  view_.AddListItem("");
  view_.SelectListItem(current_ - 1);
  return true;
}

bool EntryBook::SaveCurrentEntry() {
  if (RefusedBeforeOpening()) return false;
  std::string body = Trim(view_.ContentsText());
  int unstorable = view_.UnstorableCharacters();
  if (body.size() > MaxBodyLength) view_.ShowMessage(ShortenedText);
  auto slot = std::make_shared<const EntrySlot>(MakeSlot(Trim(view_.TitleText()), body));
  Commit(Replacing(current_, slot, count_, current_));
  view_.RenameListItem(current_ - 1, Trim(slot->title));
  view_.SelectListItem(current_ - 1);
  if (unstorable > 0) {
    view_.ShowMessage(UnstorableText(unstorable));
    // The fields would otherwise go on showing characters the book does not hold.
    view_.SetTitleText(Trim(ReadTitle(current_)));
    view_.SetContentsText(Trim(ReadBody(current_)));
  }
  return true;
}

void EntryBook::DeleteCurrentEntry() {
  if (RefusedBeforeOpening()) return;
  if (count_ == 1) {
    view_.ShowMessage(SingleEntryText);
    return;
  }
  // Every later entry moves one slot down as it reads back: its title as stored, its body
  // without trailing blanks. The old last slot stays in the file as it was.
  int n = current_;
  Change change{slots_, n, count_ - 1, count_ - 1, current_};
  for (int i = n; i < count_; ++i) {
    const Slot& next = At(slots_, i + 1);
    At(change.all, i) =
        ReadsBackAsWritten(*next)
            ? next
            : std::make_shared<const EntrySlot>(MakeSlot(next->title, StoredBody(*next)));
  }
  if (change.current > change.count) change.current = change.count;
  Commit(std::move(change));
  view_.RemoveListItem(n - 1);
  view_.SelectListItem(current_ - 1);
  ShowEntry(current_);
}

void EntryBook::PasteEntry() {
  if (RefusedBeforeOpening()) return;
  std::string title_before = view_.TitleText();
  std::string contents_before = view_.ContentsText();
  try {
    // Title and body come from the clipboard's text itself, not from the field, which shows
    // only its beginning.
    std::string pasted = view_.ClipboardText();
    view_.SetContentsText(pasted.substr(0, ShownPasteLength));
    std::string title = Trim(CleanPastedText(pasted.substr(0, PastedTitleLength), false));
    view_.SetTitleText(title);
    std::string body = Trim(CleanPastedText(pasted, true));
    if (body.size() > MaxBodyLength) view_.ShowMessage(ShortenedText);
    int n = count_ + 1;
    Commit(Replacing(n, std::make_shared<const EntrySlot>(MakeSlot(title, body)), n, n));
  } catch (...) {
    view_.SetTitleText(title_before);
    view_.SetContentsText(contents_before);
    throw;
  }
  view_.AddListItem(Trim(ReadTitle(current_)));
  view_.SelectListItem(current_ - 1);
  view_.SetItemNumber(DecimalText(current_));
}

void EntryBook::SelectEntry() {
  int index = view_.SelectedListItem();
  if (index < 0 || index >= count_) return;
  current_ = index + 1;
  ShowEntry(current_);
}

bool EntryBook::SaveOnEnter(char key) {
  if (key != CR) return true;
  if (!SaveCurrentEntry()) return false;
  view_.FocusContents();
  return true;
}
