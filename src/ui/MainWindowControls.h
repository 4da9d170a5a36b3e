#pragma once

class DragArea;
class DropDownList;
class EditField;
class MemoField;
class Picture;
class QAction;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;

// The main window's controls and menu as designed: the tool strip with the entry list and
// the command buttons, the title and contents fields below it, and the menu bar. Each
// control's object name is its name in the design, which tests, accessibility and the
// window system see. The window owns the widgets; these are its handles on them.
struct MainWindowControls {
  // Makes every control and the menu inside window, at their designed places with their
  // designed captions and hints, in the designed tab order.
  void Build(QMainWindow* window);

  DragArea* Background = nullptr;         // Client: the window's own background
  QFrame* Strip = nullptr;                // Panel1: the tool strip
  QLabel* ItemNumberBox = nullptr;        // Panel2
  DropDownList* EntryList = nullptr;      // ComboBox1
  QPushButton* NewButton = nullptr;       // Button1
  QPushButton* SaveButton = nullptr;      // Button2
  QPushButton* DeleteButton = nullptr;    // Button3
  QPushButton* PasteButton = nullptr;     // Button4
  QPushButton* DisplayButton = nullptr;   // Button5: "BIG" or "SMALL", below the strip
  QPushButton* MinimizeButton = nullptr;  // Button6
  QPushButton* ExitButton = nullptr;      // Button7
  Picture* HelpIcon = nullptr;            // Image3
  Picture* BigDisplayIcon = nullptr;      // Image1
  Picture* SmallDisplayIcon = nullptr;    // Image2
  EditField* TitleField = nullptr;        // Edit1
  MemoField* ContentsField = nullptr;     // Memo1

  QMenuBar* MenuBar = nullptr;           // MainMenu1
  QMenu* FileMenu = nullptr;             // File1
  QAction* NewItem = nullptr;            // New1: as NEW, Ctrl+N
  QAction* SaveItem = nullptr;           // Save1: as SAV, Ctrl+S
  QAction* UndoDeleteItem = nullptr;     // UndoDelete1: Ctrl+Alt+Z
  QAction* FindItem = nullptr;           // FindEntry1: to the entry list's field, Ctrl+F
  QAction* ExitItem = nullptr;           // Exit1: as X, Ctrl+Q
  QMenu* OptionsMenu = nullptr;          // Option1
  QAction* AlwaysOnTopItem = nullptr;    // AlwaysOnTop1
  QAction* ToggleDisplayItem = nullptr;  // ToggleBigSmasllScreenSize1
  QAction* KeepInTrayItem = nullptr;     // KeepInTray1: checked as read when the menu opens
  QAction* StartAtLoginItem = nullptr;   // StartAtLogin1: likewise, from the autostart entry
  QAction* MergeItem = nullptr;          // MergeChanges1: likewise, from the user's settings
  QMenu* HelpMenu = nullptr;             // Help1
  QAction* ContentsItem = nullptr;       // About1
  QAction* AboutItem = nullptr;          // About2
};
