#pragma once

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "ui/DragArea.h"
#include "ui/DropDownList.h"
#include "ui/EditField.h"
#include "ui/MemoField.h"
#include "ui/Picture.h"

// A control of the main window, by its role: its type and its object name in the design.
template <class Control>
struct Designed {
  const char* name;
};

// The main window's controls and menu items by role: the one place in the tests that spells
// their names in the design, which the window system and accessibility see.
namespace Main {
inline constexpr Designed<DragArea> Background{"Client"};
inline constexpr Designed<QFrame> Strip{"Panel1"};
inline constexpr Designed<QLabel> ItemNumberBox{"Panel2"};
inline constexpr Designed<DropDownList> EntryList{"ComboBox1"};
inline constexpr Designed<QPushButton> NewButton{"Button1"};
inline constexpr Designed<QPushButton> SaveButton{"Button2"};
inline constexpr Designed<QPushButton> DeleteButton{"Button3"};
inline constexpr Designed<QPushButton> PasteButton{"Button4"};
inline constexpr Designed<QPushButton> DisplayButton{"Button5"};
inline constexpr Designed<QPushButton> MinimizeButton{"Button6"};
inline constexpr Designed<QPushButton> ExitButton{"Button7"};
inline constexpr Designed<QFrame> HelpBevel{"Bevel1"};
inline constexpr Designed<QFrame> DisplayBevel{"Bevel2"};
inline constexpr Designed<Picture> HelpIcon{"Image3"};
inline constexpr Designed<Picture> BigDisplayIcon{"Image1"};
inline constexpr Designed<Picture> SmallDisplayIcon{"Image2"};
inline constexpr Designed<QLabel> TitleCaption{"StaticText1"};
inline constexpr Designed<QLabel> ContentsCaption{"StaticText2"};
inline constexpr Designed<EditField> TitleField{"Edit1"};
inline constexpr Designed<MemoField> ContentsField{"Memo1"};

inline constexpr Designed<QMenuBar> MenuBar{"MainMenu1"};
inline constexpr Designed<QMenu> FileMenu{"File1"};
inline constexpr Designed<QAction> NewItem{"New1"};
inline constexpr Designed<QAction> SaveItem{"Save1"};
inline constexpr Designed<QAction> UndoDeleteItem{"UndoDelete1"};
inline constexpr Designed<QAction> FindItem{"FindEntry1"};
inline constexpr Designed<QAction> ExitItem{"Exit1"};
inline constexpr Designed<QMenu> OptionsMenu{"Option1"};
inline constexpr Designed<QAction> AlwaysOnTopItem{"AlwaysOnTop1"};
inline constexpr Designed<QAction> ToggleDisplayItem{"ToggleBigSmasllScreenSize1"};
inline constexpr Designed<QAction> KeepInTrayItem{"KeepInTray1"};
inline constexpr Designed<QAction> StartAtLoginItem{"StartAtLogin1"};
inline constexpr Designed<QAction> MergeItem{"MergeChanges1"};
inline constexpr Designed<QMenu> HelpMenu{"Help1"};
inline constexpr Designed<QAction> ContentsItem{"About1"};
inline constexpr Designed<QAction> AboutItem{"About2"};
}  // namespace Main

// The control of window in that role; null when the window has none.
template <class Control>
Control* FindIn(const QObject& window, Designed<Control> control) {
  return window.findChild<Control*>(QString::fromLatin1(control.name));
}
