#pragma once

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include "WindowState.h"
#include "book/BookView.h"
#include "book/EntryBook.h"
#include "platform/qt/Controls.h"
#include "platform/qt/DragArea.h"
#include "platform/qt/Picture.h"
#include "platform/qt/TopLevelWindow.h"

class ActivationWatch;

// The main window: the tool strip with the entry list and the command buttons, the title
// and contents fields below it, and the menu. Its two layouts are the big display and the
// small borderless strip. It owns the entry book and shows it.
class TForm1 : public TopLevelWindow, public BookView {
 public:
  // Makes the window in its designed state, then runs FormCreate.
  TForm1();

  // The window that "About" shows; the program entry makes it after this one.
  void SetAboutWindow(QWidget* about) { about_ = about; }

  // Big layout: height 390, menus, both fields reachable, the window's button-face colour.
  void ShowBigDisplay();
  // Small layout: the tool strip under a 10-pixel band in the highlight colour, no border,
  // no caption, no menus; "SAV" and "DEL" disabled.
  void ShowSmallDisplay();
  // Switches to the other display mode, moving the window so that it stays on the screen.
  void ToggleDisplay();
  // Brings the "Always On Top" check mark and the window's stacking in line with OnTop.
  void ApplyStacking();
  // The "Always On Top" command, decided by the check mark.
  void ToggleOnTop();

  // Event handlers, each run through the error guard.
  void FormCreate();
  void Launch();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void ComboBox1Change();
  bool Edit1KeyPress(char key);
  bool Memo1KeyPress(char key);
  void Image1Click();
  void Image2click();
  void Exit1Click();
  void AlwaysOnTop1Click();
  void ToggleBigSmasllScreenSize1Click();
  void About1Click();
  void About2Click();
  void Image3click();

  DragArea* Client = nullptr;
  QFrame* Panel1 = nullptr;
  CaptionPanel* Panel2 = nullptr;
  DropDownList* ComboBox1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QFrame* Bevel1;
  Picture* Image3;
  QPushButton* Button6;
  QFrame* Bevel2;
  Picture* Image1;
  Picture* Image2;
  QPushButton* Button7;
  QPushButton* Button5;
  QLabel* StaticText1;
  EditField* Edit1;
  QLabel* StaticText2;
  MemoField* Memo1;

  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* Exit1;
  QMenu* Option1;
  QAction* AlwaysOnTop1;
  QAction* ToggleBigSmasllScreenSize1;
  QMenu* Help1;
  QAction* About1;
  QAction* About2;

  EntryBook Book;
  WindowState State;

  // What the book needs of the window.
  std::string TitleText() const override;
  void SetTitleText(const std::string& text) override;
  void FocusTitle() override;
  std::string ContentsText() const override;
  void SetContentsText(const std::string& text) override;
  void FocusContents() override;
  int UnstorableCharacters() const override;
  std::string ClipboardText() const override;
  void OfferContents() override;
  void SetItemNumber(const std::string& caption) override;
  void SetListItems(const std::vector<std::string>& titles) override;
  void RenameListItem(int index, const std::string& title) override;
  void AddListItem(const std::string& title) override;
  void RemoveListItem(int index) override;
  void SelectListItem(int index) override;
  int SelectedListItem() const override;
  void ShowMessage(const std::string& text) override;

 protected:
  // FormClose: every close of the window writes the preferences, then the program ends.
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateControls();
  void CreateMenu();
  // The window's background, the strip and the item-number box in the palette's colours.
  void PaintColours();
  void SetTabOrder();
  void BindEvents();
  // The window state's start values; the book starts at its own when made.
  void SetDefaults();
  void StartUp();
  // Places the window where the preferences put it, brought onto a screen when too little
  // of it would be seen there.
  void MoveToStartPlace();
  // Writes the preferences from the window's place and state.
  void SavePreferences();
  // The Enter key in either field, run through the error guard.
  bool EnterKeyPress(char key);
  void SetMenusShown(bool shown);
  // F10: the menu bar opens at its first menu, when the layout shows it.
  void OpenMenuBar();
  // "X" and "Exit": write the preferences, then close the window.
  void SaveAndClose();
  // Enter in the title and contents fields; F1 in an open menu.
  bool eventFilter(QObject* watched, QEvent* event) override;

  ActivationWatch* activation_;
  QPointer<QWidget> about_;
  bool preferences_failed_ = false;
};

// The window's caption as designed.
inline constexpr const char* MainCaption = "Rudazodor";

// The help file the help commands ask for.
inline constexpr const char* HelpFileName = "SNIPCARD.HLP";

// The help contents, as the help icon and the "Contents" item ask for them.
void ShowHelpContents();
