#pragma once

#include <string>
#include <vector>

// The answers to the question whether to save the changes before a command.
enum class SaveAnswer { Save, Discard, Cancel };

// What the book needs of the window that shows it: the title and contents fields, the
// item-number box, the entry list, the clipboard and the message box. Text crosses as UTF-8,
// line breaks as CR LF. The main window implements it; the book's tests
// use a plain fake.
class BookView {
 public:
  virtual ~BookView() = default;

  virtual std::string TitleText() const = 0;
  virtual void SetTitleText(const std::string& text) = 0;
  // Moves the keyboard focus to the title field.
  virtual void FocusTitle() = 0;

  // The contents field's lines joined by CR LF.
  virtual std::string ContentsText() const = 0;
  virtual void SetContentsText(const std::string& text) = 0;
  virtual void FocusContents() = 0;
  // How many characters of the title and contents fields, each counted once as the user sees
  // it, the entry files cannot hold: TitleText and ContentsText give each of them as "?".
  virtual int UnstorableCharacters() const = 0;
  // The clipboard's plain text as the contents field would give it back once pasted in:
  // every line end as CR LF.
  virtual std::string ClipboardText() const = 0;
  // How many characters of the clipboard's text, each counted once as the user sees it, the
  // entry files cannot hold: ClipboardText gives each of them as "?".
  virtual int UnstorableClipboardCharacters() const = 0;
  // Selects the whole contents field and puts it on the clipboard, once per user action.
  virtual void OfferContents() = 0;

  virtual void SetItemNumber(const std::string& caption) = 0;

  // The entry list: replaced whole, or one item renamed, added at the end, put in before
  // item index (0-based) or removed. None of these raises the list's events.
  virtual void SetListItems(const std::vector<std::string>& titles) = 0;
  virtual void RenameListItem(int index, const std::string& title) = 0;
  virtual void AddListItem(const std::string& title) = 0;
  virtual void InsertListItem(int index, const std::string& title) = 0;
  virtual void RemoveListItem(int index) = 0;
  // Selects item index (0-based), showing its text; an index outside the items selects
  // nothing.
  virtual void SelectListItem(int index) = 0;
  // The selected item's index; -1 when none is or the user has typed since.
  virtual int SelectedListItem() const = 0;

  // A refusal or notice, modal; returns once it is closed.
  virtual void ShowMessage(const std::string& text) = 0;
  // Asks text with the buttons Save and Cancel, modal; true for Save. Closing the box
  // without a choice answers Cancel.
  virtual bool ConfirmSave(const std::string& text) = 0;
  // Asks text with the buttons Save, Discard and Cancel, modal. Closing the box without a
  // choice answers Cancel.
  virtual SaveAnswer AskToSaveChanges(const std::string& text) = 0;
};
