// Opens the book in the working directory and runs one command on it, for counting what the
// command asks of the system:  command_driver none|NEW|SAV|DEL|PASTE|PICK
#include <string>

#include "book/BookView.h"
#include "book/EntryBook.h"

namespace {
// Every question gets a fixed answer: title "title", contents "contents", clipboard "pasted", list
// item 1 selected, saves confirmed and changes discarded. List and focus changes are dropped, so a
// command runs to its end with no window and nobody to answer.
class QuietView : public BookView {
 public:
  std::string TitleText() const override { return "title"; }
  void SetTitleText(const std::string&) override {}
  void FocusTitle() override {}
  std::string ContentsText() const override { return "contents"; }
  void SetContentsText(const std::string&) override {}
  void FocusContents() override {}
  int UnstorableCharacters() const override { return 0; }
  std::string ClipboardText() const override { return "pasted"; }
  void OfferContents() override {}
  void SetItemNumber(const std::string&) override {}
  void SetListItems(const std::vector<std::string>&) override {}
  void RenameListItem(int, const std::string&) override {}
  void AddListItem(const std::string&) override {}
  void InsertListItem(int, const std::string&) override {}
  void RemoveListItem(int) override {}
  void SelectListItem(int) override {}
  int SelectedListItem() const override { return 1; }
  void ShowMessage(const std::string&) override {}
  int UnstorableClipboardCharacters() const override { return 0; }
  bool ConfirmSave(const std::string&) override { return true; }
  SaveAnswer AskToSaveChanges(const std::string&) override { return SaveAnswer::Discard; }
};
}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "none";
  QuietView view;
  EntryBook book(view, DataFolder("."));
  // The book is opened before any command, so "none" measures the cost of opening alone.
  book.OpenEntries();
  // Names are matched exactly, so an unknown one runs no command and counts as "none".
  if (command == "NEW") book.NewEntry();
  if (command == "SAV") book.SaveCurrentEntry();
  if (command == "DEL") book.DeleteCurrentEntry();
  if (command == "PASTE") book.PasteEntry();
  // This is a single SelectEntry call, with the selection always reported as 1.
  if (command == "PICK") book.SelectEntry();
  // The exit code is 0 whatever the command did.
  return 0;
}
