#pragma once

#include "DisplayModes.h"
#include "ErrorGuard.h"
#include "HelpTopic.h"
#include "MainWindowBookView.h"
#include "MainWindowControls.h"
#include "UserSettings.h"
#include "WindowState.h"
#include "book/EntryBook.h"
#include "desktop/Desktop.h"
#include "platform/DataFolder.h"
#include "platform/qt/TopLevelWindow.h"

#include <memory>

class MessageBoxes;
class QShortcut;

// The main window: the tool strip with the entry list and the command buttons, the title
// and contents fields below it, and the menu, in the big or the small display. It owns the
// entry book of its data folder, shows it, and runs the commands of its controls, each
// through the error guard. Help and the About window it asks for; closed, it writes the
// preferences and says so.
class MainWindow : public TopLevelWindow {
  Q_OBJECT
 public:
  // Makes the window in its designed state for the book in folder, then starts up: reads
  // the preferences and the entries, places the window where it was and shows the stored
  // layout. A failed start-up is shown in a box before the window is, which then keeps its
  // designed state. boxes shows every box of the window and must outlive it; so must desktop,
  // the session's desktop, when given (without one the window has a NoDesktop of its own).
  MainWindow(const DataFolder& folder, MessageBoxes& boxes, Desktop* desktop = nullptr);

  // Gives the keyboard focus to the title field, making the window the active one.
  void FocusTitleField();
  // Shows the book as scard.txt holds it now when another program changed the file and the
  // fields hold nothing unsaved (see EntryBook::ReloadIfChangedOutside). Returns whether such
  // a change still waits, the fields holding unsaved text.
  bool ShowChangedBook();
  // Closes the window as its close button does, but without the question about unsaved text
  // and without saving it: for an end that no one may be there to answer (a signal).
  void CloseWithoutAsking();

  // Summoned from another program: the entry list's field gets the focus with its text
  // selected, and the next entry chosen (summonedPick) or Esc (summonedEscape) ends the
  // summon; LeaveSummoned ends it without either, and so does the focus going to another
  // program once the window has come forward. from_another_window: the desktop tells that
  // another program's window is active, whatever Qt may not have heard yet.
  void EnterSummoned(bool from_another_window = false);
  void LeaveSummoned();
  bool Summoned() const { return summoned_; }
  // The Options menu, for the items of the parts the program adds to it.
  QMenu* OptionsMenu() const { return controls_.OptionsMenu; }
  // The tray's side of the window (MainWindowTray.cpp).
  // Puts entry n's body on the clipboard as a pick of it does, but leaves the window, its
  // fields and the entry it shows as they are; an empty body leaves the clipboard alone.
  // Returns the text put there, empty when none was.
  QString OfferEntry(int n);
  // Whether a tray shows Snipcard's icon. A window hidden when the tray goes comes back:
  // the tray is never the only way in.
  void SetTrayShown(bool shown);
  bool TrayShown() const { return tray_shown_; }
  // "Keep in Tray When Closed" as stored in the user's settings.
  bool KeepsInTray() const { return settings_.KeepInTrayWhenClosed(); }
  // Whether X and the frame's close button hide the window rather than end the run: the
  // option is on and a tray shows the icon.
  bool ClosesToTray() const { return tray_shown_ && KeepsInTray(); }
  // Hides the window, first asking about unsaved text as a close does (Cancel keeps the
  // window) and writing the preferences as a close does; discarded text stays in the fields.
  void HideToTray();
  // Shows the window as it was, restored, raised and active.
  void ShowFromTray();
  // Shows the window as ShowFromTray does, the entry list's search focused as Find does.
  void FindFromTray();
  // The entries picked most recently, from the list or the tray.
  const RecentPicks& RecentlyPicked() const { return view_.Picks(); }
  // Ends the run as File › Exit does. A hidden window that holds unsaved text is shown
  // first, so that the question about it comes with it.
  void Exit();

  // The book as the window shows it, and the window's own state.
  const EntryBook& Book() const { return book_; }
  const WindowState& State() const { return state_; }

 Q_SIGNALS:
  // The help icon, F1 (also in an open menu) and "Contents" ask for a page of the help.
  void helpRequested(HelpTopic topic);
  // "About" asks for the About window.
  void aboutRequested();
  // The window has closed, its preferences written: the run ends.
  void closed();
  // While summoned: an entry was chosen, and offered is the text its pick put on the
  // clipboard, empty when the pick put nothing there (an empty body, or the entry whose
  // unsaved edits the fields hold); or Esc was pressed.
  void summonedPick(const QString& offered);
  void summonedEscape();
  // After every command, every question about unsaved text (a save may follow), and whenever
  // the book was read anew: its titles may differ.
  void bookChanged();

 protected:
  // FormClose: every close of the window writes the preferences.
  void closeEvent(QCloseEvent* event) override;
  // The fields grow with the big display.
  void resizeEvent(QResizeEvent* event) override;
  // A new palette repaints the colours taken from the old one.
  void changeEvent(QEvent* event) override;
  // Enter in the title and contents fields; F1 in an open menu.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Reads the preferences and opens the entries, then places the window and shows the
  // layout of the stored display mode.
  void StartUp();
  // The window's activation in the program's own sense (see ActivationWatch.h).
  void Launch();
  // Connects every control and menu item to its command.
  void BindEvents();
  // Connects the entry list and Esc to the end of a summon.
  void BindSummonEvents();

  // "NEW": adds an entry, going big from the small display.
  void NewEntry();
  // A summoned pick while the fields hold unsaved text: the picked body is offered for the
  // paste and the window keeps the edit, unasked. Returns false for any other pick.
  bool PickedOverUnsavedText(int index);
  // "PASTE": adds an entry from the clipboard, shown in the big display without moving.
  void PasteEntry();
  // "Find Entry": the entry list's field gets the focus with its text selected, so that
  // typing searches at once.
  void FindEntry();
  // "Undo Delete" is offered while there is a delete to undo.
  void UpdateUndoDelete();
  // After anything that may have changed the book: Undo Delete and bookChanged follow.
  void BookMayHaveChanged();
  // Asks what to do with text typed and not saved, if there is any, through the guard, and
  // then tells of a book that may have changed. Returns false when the text stays unsettled:
  // the user cancelled, or the save failed.
  bool SettleUnsavedText();
  // Closing first asks what to do with text typed and not saved. Returns false when the
  // window stays: the user cancelled, or the save failed. Once settled, a close in progress
  // asks no more.
  bool SettleBeforeClosing();
  // "Always On Top": Qt has flipped the item's mark already; the command decides by the mark
  // as it was.
  void AlwaysOnTop();
  // "X" and "Exit": write the preferences, then close the window.
  void SaveAndClose();
  // The Enter key in either field; returns whether the field goes on to handle the key.
  bool EnterKeyPress(char key);
  // F10: the menu bar opens at its first menu, when the layout shows it.
  void OpenMenuBar();
  // Writes the preferences from the window's place and state.
  void SavePreferences();
  // "Keep in Tray When Closed" and "Start at Login", their marks read anew as the menu
  // opens (MainWindowTray.cpp).
  void BindTrayOptions();
  void UpdateTrayOptions();

  // The folder of the book's files.
  DataFolder folder_;
  std::unique_ptr<Desktop> own_desktop_;
  Desktop& desktop_;
  ErrorGuard guard_;
  MainWindowControls controls_;
  WindowState state_;
  MainWindowBookView view_;
  EntryBook book_;
  DisplayModes display_;
  bool preferences_failed_ = false;
  bool unsaved_settled_ = false;
  bool summoned_ = false;
  // Whether the window has been the active one since the summon began.
  bool summon_came_forward_ = false;
  // Esc ends a summon; at other times the key is left to the window as it was.
  QShortcut* summon_escape_ = nullptr;
  // The user's settings, shared with every run of any folder.
  UserSettings settings_;
  bool tray_shown_ = false;
  // Set once the run is to end: the close that follows hides nothing.
  bool ending_ = false;
};
