#include "EntryBook.h"

#include <ctime>
#include <new>
#include <stdexcept>

#include "BookMessages.h"
#include "platform/IoError.h"
#include "platform/TextHelpers.h"
#include "storage/EntryTextFile.h"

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

void EntryBook::Commit(Change change, bool rewrite_text) {
  std::vector<const EntrySlot*> written, old;
  for (int n = change.first; n <= change.last; ++n) {
    written.push_back(At(change.all, n).get());
    // The slots the book knows lead the range; past them the file's bytes are kept aside.
    if (old.size() + 1 == written.size() && n < Size(slots_) && At(slots_, n))
      old.push_back(At(slots_, n).get());
  }
  ReplacedSlots replaced;
  auto write_slots = [&] {
    if (!written.empty()) WriteSlots(folder_, change.first, written, &replaced, old.size());
  };
  try {
    // The slots are written once the new text file is complete, right before it replaces
    // the old one: only a failure of that last step leaves both files to put back.
    if (rewrite_text)
      ExportText(
          folder_, revision_, change.count, [&](int n) { return At(change.all, n).get(); },
          write_slots);
    else
      write_slots();
  } catch (...) {
    // Both files go back to what they held: the text file was never replaced, and the slot
    // file gets its old bytes back.
    try {
      RestoreSlots(folder_, change.first, old, replaced);
    } catch (...) {
      // What cannot be put back stays in the working copy; the text file, which the next
      // start reads, is the old one all the same.
    }
    throw;
  }
  slots_ = std::move(change.all);
  count_ = change.count;
  current_ = change.current;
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

void EntryBook::OpenFrom(ImportFindings& found) {
  Change change;
  change.all.emplace_back();  // slot 0
  bool exists = ImportText(
      folder_,
      [&](EntrySlot&& slot) {
        change.all.push_back(std::make_shared<const EntrySlot>(std::move(slot)));
      },
      &found);
  int imported = Size(change.all) - 1;
  std::vector<std::string> notices;
  if (exists && imported == 0) {
    // The program never writes a file without an entry: this one was written by something
    // else (another line-end convention, say), so it is kept before a new book is begun.
    std::string kept = SetAsideTextFile(folder_);
    std::string text = NoEntryReadText + kept + ".";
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
    Commit(std::move(change), false);
  } else {
    view_.SetTitleText("a");
    view_.SetContentsText("b");
    Commit(Replacing(
        1, std::make_shared<const EntrySlot>(MakeSlot(view_.TitleText(), view_.ContentsText())), 1,
        1));
  }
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

void EntryBook::Display(int n, bool offer) {
  std::string title = Trim(ReadTitle(n));
  std::string body = Trim(ReadBody(n));
  view_.SetTitleText(title);
  view_.SetContentsText(body);
  if (offer && !body.empty()) view_.OfferContents();
  view_.SetItemNumber(DecimalText(current_));
  if (opened_) view_.FocusTitle();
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
