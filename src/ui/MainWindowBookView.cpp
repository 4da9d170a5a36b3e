#include "MainWindowBookView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QStringList>

#include "DropDownList.h"
#include "EditField.h"
#include "MemoField.h"
#include "MessageBoxes.h"
#include "desktop/Desktop.h"
#include "platform/TextHelpers.h"
#include "platform/qt/BookText.h"
#include "platform/qt/TopLevelWindow.h"

std::string MainWindowBookView::TitleText() const {
  return ToBookText(controls_.TitleField->text());
}
void MainWindowBookView::SetTitleText(const std::string& text) {
  EditField* field = controls_.TitleField;
  // The typed title as stored, the user perhaps still typing: only the characters the files
  // cannot hold change, and the cursor stays.
  if (Trim(ToBookText(field->text())) != Trim(text)) {
    field->setText(FromBookText(text));
    return;
  }
  const int at = field->cursorPosition(), start = field->selectionStart();
  const int length = field->selectionLength();
  field->setText(AsStored(field->text()));
  if (start >= 0 && length > 0)
    field->setSelection(start == at ? start + length : start, start == at ? -length : length);
  else
    field->setCursorPosition(at);
}
void MainWindowBookView::FocusTitle() {
  // The small display shows only the strip: the title field lies outside it, and what the
  // user types next belongs where they are, in the entry list.
  if (!state_.BigDisplay) return;
  FocusAndActivate(controls_.TitleField);
}

std::string MainWindowBookView::ContentsText() const {
  return controls_.ContentsField->BookText();
}
void MainWindowBookView::SetContentsText(const std::string& text) {
  controls_.ContentsField->SetBookText(text);
}
void MainWindowBookView::FocusContents() {
  FocusAndActivate(controls_.ContentsField);
}

int MainWindowBookView::UnstorableCharacters() const {
  return ::UnstorableCharacters(controls_.TitleField->text()) +
         controls_.ContentsField->UnstorableCharacters();
}

std::string MainWindowBookView::ClipboardText() const {
  // An owner that never answers would hold the window for fifteen seconds; after this long
  // its clipboard counts as holding no text.
  constexpr int OwnerTimeout = 2000;  // milliseconds
  if (!desktop_.ClipboardAnswers(OwnerTimeout)) return {};
  return MemoField::AsPastedText(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}
int MainWindowBookView::UnstorableClipboardCharacters() const {
  // A paste drops the control characters, and the book keeps every other one.
  return 0;
}
void MainWindowBookView::OfferContents() {
  controls_.ContentsField->selectAll();
  offered_ = controls_.ContentsField->CopyToClipboard();
}

void MainWindowBookView::SetItemNumber(const std::string& caption) {
  controls_.ItemNumberBox->setText(FromBookText(caption));
}

void MainWindowBookView::SetListItems(const std::vector<std::string>& titles) {
  picks_.Clear();
  QStringList items;
  items.reserve(static_cast<qsizetype>(titles.size()));
  for (const std::string& title : titles) items.append(FromBookText(title));
  controls_.EntryList->SetItems(items);
}
void MainWindowBookView::RenameListItem(int index, const std::string& title) {
  controls_.EntryList->RenameItem(index, FromBookText(title));
}
void MainWindowBookView::AddListItem(const std::string& title) {
  controls_.EntryList->addItem(FromBookText(title));
}
void MainWindowBookView::InsertListItem(int index, const std::string& title) {
  picks_.Inserted(index + 1);
  controls_.EntryList->insertItem(index, FromBookText(title));
}
void MainWindowBookView::RemoveListItem(int index) {
  picks_.Removed(index + 1);
  controls_.EntryList->removeItem(index);
}
void MainWindowBookView::SelectListItem(int index) {
  controls_.EntryList->SetItemIndex(index);
}
int MainWindowBookView::SelectedListItem() const {
  return controls_.EntryList->ItemIndex();
}

void MainWindowBookView::ShowMessage(const std::string& text) {
  boxes_.ShowMessage(window_, text);
}
bool MainWindowBookView::ConfirmSave(const std::string& text) {
  return boxes_.ConfirmSave(window_, text);
}
SaveAnswer MainWindowBookView::AskToSaveChanges(const std::string& text) {
  return boxes_.AskToSaveChanges(window_, text);
}
