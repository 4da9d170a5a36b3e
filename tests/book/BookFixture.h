#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "book/BookView.h"
#include "book/EntryBook.h"
#include "platform/DataFolder.h"
#include "support/EntryText.h"
#include "support/FaultyFileSystem.h"
#include "support/ScratchDirectory.h"

// The window as the book sees it: plain fields, a list, a clipboard and the messages shown.
class FakeView : public BookView {
 public:
  std::string TitleText() const override { return title; }
  void SetTitleText(const std::string& text) override { title = text; }
  void FocusTitle() override { focus = "title"; }
  std::string ContentsText() const override { return contents; }
  void SetContentsText(const std::string& text) override { contents = text; }
  void FocusContents() override { focus = "contents"; }
  int UnstorableCharacters() const override { return unstorable; }
  std::string ClipboardText() const override { return clipboard; }
  int UnstorableClipboardCharacters() const override { return clipboard_unstorable; }
  void OfferContents() override {
    clipboard = contents;
    offers.push_back(contents);
  }
  void SetItemNumber(const std::string& caption) override { item_number = caption; }
  void SetListItems(const std::vector<std::string>& titles) override {
    list = titles;
    selected = -1;
  }
  void RenameListItem(int index, const std::string& text) override { list.at(index) = text; }
  void AddListItem(const std::string& text) override { list.push_back(text); }
  void InsertListItem(int index, const std::string& text) override {
    list.insert(list.begin() + index, text);
  }
  void RemoveListItem(int index) override {
    list.erase(list.begin() + index);
    if (selected >= static_cast<int>(list.size())) selected = static_cast<int>(list.size()) - 1;
  }
  void SelectListItem(int index) override {
    selected = index >= 0 && index < static_cast<int>(list.size()) ? index : -1;
  }
  int SelectedListItem() const override { return selected; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool ConfirmSave(const std::string& text) override {
    questions.push_back(text);
    return confirm_save;
  }
  SaveAnswer AskToSaveChanges(const std::string& text) override {
    questions.push_back(text);
    return save_answer;
  }

  // What a person sees of the window, to compare before and after a command.
  struct Seen {
    std::string title, contents, item_number;
    std::vector<std::string> list;
    int selected;
    bool operator==(const Seen&) const = default;
  };
  Seen Look() const { return {title, contents, item_number, list, selected}; }

  std::string title, contents, item_number, focus, clipboard = "before";
  std::vector<std::string> list;
  int selected = -1;
  // The characters of the fields, and of the clipboard, that reach the book as "?".
  int unstorable = 0, clipboard_unstorable = 0;
  // The answers the user gives to the questions, which are kept apart from the messages.
  bool confirm_save = true;
  SaveAnswer save_answer = SaveAnswer::Discard;
  std::vector<std::string> offers, messages, questions;
};

// The entries of book, as it answers: titles as stored, bodies as read back.
Entries EntriesOf(const EntryBook& book);

// The book that a fresh start opens from the files in folder.
Entries FreshStart(const DataFolder& folder);

// The book as the entry text file in folder holds it: titles as stored, bodies as read back.
Entries Exported(const DataFolder& folder);
// The entries 1 to count as the slot file in folder holds them.
Entries InSlotFile(const DataFolder& folder, int count);

// Entries "t1" / "b1" to "tn" / "bn".
Entries Numbered(int n);

// A book over a fake view, on a fresh folder reached through files_, which fails nothing
// until a test tells it to.
class BookTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return dir_.File(name); }

  // Writes an entry text file holding entries and opens the book from it.
  void OpenBook(const Entries& entries);

  // The same as the free functions, on the folder read directly, past files_.
  Entries Exported() const { return ::Exported(DataFolder(dir_.Path())); }
  Entries InSlotFile(int count) const { return ::InSlotFile(DataFolder(dir_.Path()), count); }
  // The book as it answers.
  Entries InMemory() const;

  ScratchDirectory dir_;
  FaultyFileSystem files_;
  DataFolder folder_{dir_.Path(), files_};
  FakeView view_;
  EntryBook book_{view_, folder_};
};
