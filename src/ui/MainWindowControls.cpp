#include "MainWindowControls.h"

#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <iterator>

#include "DesignFont.h"
#include "DragArea.h"
#include "DropDownList.h"
#include "EditField.h"
#include "MemoField.h"
#include "Picture.h"
#include "storage/SlotFile.h"

namespace {

constexpr int HintDelayShown = 2500;

// The hint shows when the pointer rests on the control, and is its accessible description.
void SetHint(QWidget* widget, const char* hint) {
  widget->setToolTip(QString::fromLatin1(hint));
  widget->setToolTipDuration(HintDelayShown);
  widget->setAccessibleDescription(QString::fromLatin1(hint));
}

template <class Control>
Control* Place(Control* control, const char* name, int x, int y, int width, int height) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(x, y, width, height);
  return control;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int x, int y,
                        int width, int height) {
  auto* button =
      Place(new QPushButton(QString::fromLatin1(caption), parent), name, x, y, width, height);
  // Enter presses the focused button, as Space does; outside a dialog no button is the
  // default one that Enter would press from elsewhere.
  button->setAutoDefault(true);
  return button;
}

void MakeBevel(QWidget* parent, const char* name, int x, int y) {
  Place(new QFrame(parent), name, x, y, 25, 25)->setFrameStyle(QFrame::Panel | QFrame::Raised);
}

Picture* MakePicture(QWidget* parent, const char* name, const char* file, QRect place) {
  auto* picture =
      Place(new Picture(parent), name, place.x(), place.y(), place.width(), place.height());
  picture->SetPicture(QString::fromLatin1(file));
  return picture;
}

QAction* MakeItem(QMenu* menu, const char* name, const char* caption) {
  QAction* item = menu->addAction(QString::fromLatin1(caption));
  item->setObjectName(QString::fromLatin1(name));
  return item;
}

// An item whose key works in either display: the small one hides the menu bar, so the
// window holds the item too.
QAction* MakeKeyedItem(QMenu* menu, QWidget* window, const char* name, const char* caption,
                       const QKeySequence& key) {
  QAction* item = MakeItem(menu, name, caption);
  item->setShortcut(key);
  window->addAction(item);
  return item;
}

QMenu* MakeMenu(QMenuBar* bar, const char* name, const char* caption) {
  QMenu* menu = bar->addMenu(QString::fromLatin1(caption));
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

}  // namespace

void MainWindowControls::Build(QMainWindow* window) {
  Background = new DragArea(window);
  Background->setObjectName(QStringLiteral("Client"));
  window->setCentralWidget(Background);

  Strip = Place(new QFrame(Background), "Panel1", 0, 0, 609, 35);
  Strip->setFrameStyle(QFrame::Panel | QFrame::Raised);

  // The fields, the list and the item-number box start empty: a start-up that fails leaves
  // them so, and a control's own name is no text to show a user.
  ItemNumberBox = Place(new QLabel(Strip), "Panel2", 10, 4, 33, 25);
  // It shows the number and takes nothing: without an input's frame it reads as the label
  // it is, on its designed white.
  ItemNumberBox->setFrameStyle(QFrame::NoFrame);
  ItemNumberBox->setAlignment(Qt::AlignCenter);
  SetHint(ItemNumberBox, "Item #");

  EntryList = Place(new DropDownList(Strip), "ComboBox1", 50, 4, 237, 21);
  SetHint(EntryList, "Select an Entry");

  NewButton = MakeButton(Strip, "Button1", "NEW", 296, 4, 41, 25);
  SetHint(NewButton, "Add New Entry");
  SaveButton = MakeButton(Strip, "Button2", "SAV", 336, 4, 41, 25);
  SetHint(SaveButton, "Save Entry");
  DeleteButton = MakeButton(Strip, "Button3", "DEL", 376, 4, 41, 25);
  SetHint(DeleteButton, "Delete Entry");
  PasteButton = MakeButton(Strip, "Button4", "PASTE", 416, 4, 41, 25);
  SetHint(PasteButton, "Paste New Entry");

  MakeBevel(Strip, "Bevel1", 460, 4);
  HelpIcon = MakePicture(Strip, "Image3", ":/icons/help.xpm", {464, 6, 20, 18});
  SetHint(HelpIcon, "Help");

  MinimizeButton = MakeButton(Strip, "Button6", "__", 488, 4, 25, 25);
  SetHint(MinimizeButton, "Minimize");

  MakeBevel(Strip, "Bevel2", 516, 4);
  // Both display icons share one place; as designed, the big-display icon lies on top.
  SmallDisplayIcon = MakePicture(Strip, "Image2", ":/icons/small.xpm", {518, 6, 19, 23});
  SetHint(SmallDisplayIcon, "Small Display");
  BigDisplayIcon = MakePicture(Strip, "Image1", ":/icons/big.xpm", {518, 6, 19, 19});
  SetHint(BigDisplayIcon, "Big Display");

  ExitButton = MakeButton(Strip, "Button7", "X", 544, 4, 25, 25);
  QFont bold = DesignFont(11);
  bold.setBold(true);
  ExitButton->setFont(bold);
  SetHint(ExitButton, "Exit");

  DisplayButton = MakeButton(Strip, "Button5", "BIG", 460, 56, 49, 25);
  // Below the strip's 35 pixels no one sees it, so the Tab key passes it by; the display
  // icon beside "X" does the same.
  DisplayButton->setFocusPolicy(Qt::NoFocus);

  Place(new QLabel(QStringLiteral("Title :"), Background), "StaticText1", 56, 44, 30, 17);
  TitleField = Place(new EditField(Background), "Edit1", 56, 64, 385, 21);
  // Typing or pasting stops where the title's room in the entry files ends.
  TitleField->SetMaxCharacters(static_cast<int>(TitleCapacity));
  Place(new QLabel(QStringLiteral("Contents :"), Background), "StaticText2", 56, 96, 52, 17);
  ContentsField = Place(new MemoField(Background), "Memo1", 56, 112, 393, 217);

  MenuBar = new QMenuBar(window);
  MenuBar->setObjectName(QStringLiteral("MainMenu1"));
  window->setMenuBar(MenuBar);
  // Alt and the underlined letter open a menu or choose an item.
  FileMenu = MakeMenu(MenuBar, "File1", "&File");
  NewItem = MakeKeyedItem(FileMenu, window, "New1", "&New Entry", QKeySequence::New);
  SaveItem = MakeKeyedItem(FileMenu, window, "Save1", "&Save Entry", QKeySequence::Save);
  // Ctrl+Z and Ctrl+Shift+Z undo and redo typing inside the fields.
  UndoDeleteItem = MakeKeyedItem(FileMenu, window, "UndoDelete1", "&Undo Delete",
                                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
  UndoDeleteItem->setEnabled(false);
  FindItem = MakeKeyedItem(FileMenu, window, "FindEntry1", "&Find Entry", QKeySequence::Find);
  FileMenu->addSeparator();
  ExitItem = MakeKeyedItem(FileMenu, window, "Exit1", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q));
  OptionsMenu = MakeMenu(MenuBar, "Option1", "&Options");
  AlwaysOnTopItem = MakeItem(OptionsMenu, "AlwaysOnTop1", "&Always On Top");
  AlwaysOnTopItem->setCheckable(true);
  ToggleDisplayItem =
      MakeItem(OptionsMenu, "ToggleBigSmasllScreenSize1", "&Toggle Big/Small Screen Size");
  OptionsMenu->addSeparator();
  KeepInTrayItem = MakeItem(OptionsMenu, "KeepInTray1", "&Keep in Tray When Closed");
  KeepInTrayItem->setCheckable(true);
  StartAtLoginItem = MakeItem(OptionsMenu, "StartAtLogin1", "Start at &Login");
  StartAtLoginItem->setCheckable(true);
  MergeItem = MakeItem(OptionsMenu, "MergeChanges1", "&Merge Changes Made Elsewhere");
  MergeItem->setCheckable(true);
  HelpMenu = MakeMenu(MenuBar, "Help1", "&Help");
  ContentsItem = MakeItem(HelpMenu, "About1", "&Contents");
  AboutItem = MakeItem(HelpMenu, "About2", "&About");

  // The names a screen reader says for the controls without a caption of their own.
  EntryList->setAccessibleName(QStringLiteral("Entries"));
  TitleField->setAccessibleName(QStringLiteral("Title"));
  ContentsField->setAccessibleName(QStringLiteral("Contents"));
  HelpIcon->setAccessibleName(QStringLiteral("Help"));
  SmallDisplayIcon->setAccessibleName(QStringLiteral("Small display"));
  BigDisplayIcon->setAccessibleName(QStringLiteral("Big display"));

  // As the eye reads them: the strip from left to right, then the two fields. The labels
  // and the item-number box take no focus; of the two display icons only the shown one
  // does.
  QWidget* order[] = {EntryList,      NewButton,  SaveButton,     DeleteButton,
                      PasteButton,    HelpIcon,   MinimizeButton, SmallDisplayIcon,
                      BigDisplayIcon, ExitButton, TitleField,     ContentsField};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    QWidget::setTabOrder(order[i], order[i + 1]);
}
