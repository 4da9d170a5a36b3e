#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "MainWindowControls.h"
#include "RecentPicks.h"
#include "WindowState.h"
#include "book/BookView.h"

class Desktop;
class MessageBoxes;
class QWidget;

// The book's view of the main window: the title and contents fields, the item-number box,
// the entry list, the clipboard and the message box. Text crosses between the book's
// UTF-8 and the widgets' Unicode here.
class MainWindowBookView : public BookView {
 public:
  // Shows the book in controls, laid out as state says; its messages and questions are boxes
  // owned by window. desktop tells whether the clipboard's owner answers.
  MainWindowBookView(const MainWindowControls& controls, const WindowState& state,
                     MessageBoxes& boxes, Desktop& desktop, QWidget* window)
      : controls_(controls), state_(state), boxes_(boxes), desktop_(desktop), window_(window) {}

  std::string TitleText() const override;
  void SetTitleText(const std::string& text) override;
  void FocusTitle() override;
  std::string ContentsText() const override;
  void SetContentsText(const std::string& text) override;
  void FocusContents() override;
  int UnstorableCharacters() const override;
  std::string ClipboardText() const override;
  int UnstorableClipboardCharacters() const override;
  void OfferContents() override;
  void SetItemNumber(const std::string& caption) override;
  void SetListItems(const std::vector<std::string>& titles) override;
  void RenameListItem(int index, const std::string& title) override;
  void AddListItem(const std::string& title) override;
  void InsertListItem(int index, const std::string& title) override;
  void RemoveListItem(int index) override;
  void SelectListItem(int index) override;
  int SelectedListItem() const override;
  void ShowMessage(const std::string& text) override;
  bool ConfirmSave(const std::string& text) override;
  SaveAnswer AskToSaveChanges(const std::string& text) override;

  // The entries picked most recently, kept numbered as the list changes.
  const RecentPicks& Picks() const { return picks_; }
  // Entry n was picked, from the list or from the tray.
  void NotePick(int n) { picks_.Picked(n); }

  // The text OfferContents last put on the clipboard, forgotten once taken: empty when
  // nothing was offered since, as when the contents were empty.
  QString TakeOffered() { return std::exchange(offered_, QString()); }

 private:
  const MainWindowControls& controls_;
  const WindowState& state_;
  MessageBoxes& boxes_;
  Desktop& desktop_;
  QWidget* window_;
  RecentPicks picks_;
  QString offered_;
};
