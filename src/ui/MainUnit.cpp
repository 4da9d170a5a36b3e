#include "MainUnit.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <algorithm>

#include "DisplayPlacement.h"
#include "platform/qt/ActivationWatch.h"
#include "platform/qt/Colours.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/DisplayPlatform.h"
#include "platform/qt/ErrorGuard.h"
#include "platform/qt/Help.h"
#include "platform/qt/Screen.h"
#include "platform/qt/Windows1252.h"
#include "prefs/Preferences.h"
#include "storage/SlotFile.h"

namespace {

constexpr int DesignLeft = 244, DesignTop = 247;
constexpr int DesignWidth = 583, DesignHeight = 390;
constexpr int BigHeight = 390, SmallFirstHeight = 60, SmallBand = 10;
constexpr int HintDelayShown = 2500;

// The height of the title band by which a framed window is grabbed.
int TitleBandHeight() {
  return std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), 20);
}

// The window's font: a sans-serif face at 11 pixels, the size the designed places fit.
QFont WindowFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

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

QFrame* MakeBevel(QWidget* parent, const char* name, int x, int y) {
  auto* bevel = Place(new QFrame(parent), name, x, y, 25, 25);
  bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  return bevel;
}

}  // namespace

TForm1::TForm1() : Book(*this, DataFolder(".")) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(MainCaption));
  setFont(WindowFont());
  CreateControls();
  CreateMenu();
  SetTabOrder();
  BindEvents();
  MoveTo(DesignLeft, DesignTop);
  SetOuterSize(DesignWidth, DesignHeight);
  activation_ = new ActivationWatch(this, [this] { Launch(); });
  FormCreate();
}

void TForm1::CreateControls() {
  Client = new DragArea(this);
  Client->setObjectName(QStringLiteral("Client"));
  setCentralWidget(Client);

  Panel1 = Place(new QFrame(Client), "Panel1", 0, 0, 609, 35);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

  Panel2 = Place(new CaptionPanel(Panel1), "Panel2", 10, 4, 33, 25);
  Panel2->setText(QStringLiteral("Panel2"));
  SetHint(Panel2, "Item #");

  ComboBox1 = Place(new DropDownList(Panel1), "ComboBox1", 50, 4, 237, 21);
  ComboBox1->setEditText(QStringLiteral("ComboBox1"));
  SetHint(ComboBox1, "Select an Entry");

  Button1 = MakeButton(Panel1, "Button1", "NEW", 296, 4, 41, 25);
  SetHint(Button1, "Add New Entry");
  Button2 = MakeButton(Panel1, "Button2", "SAV", 336, 4, 41, 25);
  SetHint(Button2, "Save Entry");
  Button3 = MakeButton(Panel1, "Button3", "DEL", 376, 4, 41, 25);
  SetHint(Button3, "Delete Entry");
  Button4 = MakeButton(Panel1, "Button4", "PASTE", 416, 4, 41, 25);
  SetHint(Button4, "Paste New Entry");

  Bevel1 = MakeBevel(Panel1, "Bevel1", 460, 4);
  Image3 = Place(new Picture(Panel1), "Image3", 464, 6, 20, 18);
  Image3->SetPicture(QStringLiteral(":/icons/help.xpm"));
  SetHint(Image3, "Help");

  Button6 = MakeButton(Panel1, "Button6", "__", 488, 4, 25, 25);
  SetHint(Button6, "Minimize");

  Bevel2 = MakeBevel(Panel1, "Bevel2", 516, 4);
  // Both display icons share one place; as designed, the big-display icon lies on top.
  Image2 = Place(new Picture(Panel1), "Image2", 518, 6, 19, 23);
  Image2->SetPicture(QStringLiteral(":/icons/small.xpm"));
  SetHint(Image2, "Small Display");
  Image1 = Place(new Picture(Panel1), "Image1", 518, 6, 19, 19);
  Image1->SetPicture(QStringLiteral(":/icons/big.xpm"));
  SetHint(Image1, "Big Display");

  Button7 = MakeButton(Panel1, "Button7", "X", 544, 4, 25, 25);
  QFont bold = WindowFont();
  bold.setBold(true);
  Button7->setFont(bold);
  SetHint(Button7, "Exit");

  // Below the strip's 35 pixels: never seen, yet reachable with the Tab key.
  Button5 = MakeButton(Panel1, "Button5", "BIG", 460, 56, 49, 25);

  StaticText1 = Place(new QLabel(QStringLiteral("Title :"), Client), "StaticText1", 56, 44, 30, 17);
  Edit1 = Place(new EditField(Client), "Edit1", 56, 64, 385, 21);
  Edit1->setText(QStringLiteral("Edit1"));
  // Typing or pasting stops where the title's room in the entry files ends.
  Edit1->setMaxLength(static_cast<int>(TitleCapacity));
  StaticText2 =
      Place(new QLabel(QStringLiteral("Contents :"), Client), "StaticText2", 56, 96, 52, 17);
  Memo1 = Place(new MemoField(Client), "Memo1", 56, 112, 393, 217);
  Memo1->setPlainText(QStringLiteral("Memo1"));
  PaintColours();
}

void TForm1::changeEvent(QEvent* event) {
  // A new application palette (a switch to a dark scheme, say) reaches the window as a
  // change of its own palette: the colours painted from the old one follow.
  if (event->type() == QEvent::PaletteChange && Panel2) PaintColours();
  TopLevelWindow::changeEvent(event);
}

void TForm1::PaintColours() {
  Client->SetBackground(State.BigDisplay || State.StartupPending ? QPalette::Button
                                                                 : QPalette::Highlight);
  PaintBackground(Panel1, QPalette::Button);
  // The item number's white box is the palette's field colour, white under a light palette,
  // with the field's own text colour on it under any palette.
  PaintBackground(Panel2, QPalette::Base);
}

void TForm1::CreateMenu() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  setMenuBar(MainMenu1);

  // Alt and the underlined letter open a menu or choose an item.
  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  Exit1 = File1->addAction(QStringLiteral("E&xit"));
  Exit1->setObjectName(QStringLiteral("Exit1"));

  Option1 = MainMenu1->addMenu(QStringLiteral("&Options"));
  Option1->setObjectName(QStringLiteral("Option1"));
  AlwaysOnTop1 = Option1->addAction(QStringLiteral("&Always On Top"));
  AlwaysOnTop1->setObjectName(QStringLiteral("AlwaysOnTop1"));
  AlwaysOnTop1->setCheckable(true);
  ToggleBigSmasllScreenSize1 = Option1->addAction(QStringLiteral("&Toggle Big/Small Screen Size"));
  ToggleBigSmasllScreenSize1->setObjectName(QStringLiteral("ToggleBigSmasllScreenSize1"));

  Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  About1 = Help1->addAction(QStringLiteral("&Contents"));
  About1->setObjectName(QStringLiteral("About1"));
  About2 = Help1->addAction(QStringLiteral("&About"));
  About2->setObjectName(QStringLiteral("About2"));
}

void TForm1::SetTabOrder() {
  // Inside the strip, then the two fields; the labels and the item-number box take no focus.
  QWidget* order[] = {Button1, Button2, Button4, Button5, ComboBox1,
                      Button3, Button6, Button7, Edit1,   Memo1};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void TForm1::BindEvents() {
  auto guard = [](void (TForm1::*handler)(), TForm1* form) {
    return [handler, form] { return Guarded([&] { (form->*handler)(); }); };
  };
  connect(Button1, &QPushButton::clicked, this, guard(&TForm1::Button1Click, this));
  connect(Button2, &QPushButton::clicked, this, guard(&TForm1::Button2Click, this));
  connect(Button3, &QPushButton::clicked, this, guard(&TForm1::Button3Click, this));
  connect(Button4, &QPushButton::clicked, this, guard(&TForm1::Button4Click, this));
  connect(Button5, &QPushButton::clicked, this, guard(&TForm1::Button5Click, this));
  connect(Button6, &QPushButton::clicked, this, guard(&TForm1::Button6Click, this));
  connect(Button7, &QPushButton::clicked, this, guard(&TForm1::Button7Click, this));
  connect(ComboBox1, &DropDownList::clicked, this, guard(&TForm1::ComboBox1Change, this));
  connect(ComboBox1, &DropDownList::changed, this, guard(&TForm1::ComboBox1Change, this));
  Edit1->installEventFilter(this);
  Memo1->installEventFilter(this);
  connect(Image1, &Picture::clicked, this, guard(&TForm1::Image1Click, this));
  connect(Image2, &Picture::clicked, this, guard(&TForm1::Image2click, this));
  connect(Exit1, &QAction::triggered, this, guard(&TForm1::Exit1Click, this));
  connect(AlwaysOnTop1, &QAction::triggered, this, guard(&TForm1::AlwaysOnTop1Click, this));
  connect(ToggleBigSmasllScreenSize1, &QAction::triggered, this,
          guard(&TForm1::ToggleBigSmasllScreenSize1Click, this));
  connect(About1, &QAction::triggered, this, guard(&TForm1::About1Click, this));
  connect(About2, &QAction::triggered, this, guard(&TForm1::About2Click, this));
  connect(Image3, &Picture::clicked, this, guard(&TForm1::Image3click, this));
  for (QMenu* menu : {File1, Option1, Help1}) menu->installEventFilter(this);
  // F1 anywhere in the window asks for the contents, as the help icon does; F10 opens the
  // menu bar, as Alt pressed and released alone does (the style's menu-bar navigation).
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          guard(&TForm1::Image3click, this));
  connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
          [this] { OpenMenuBar(); });
}

void TForm1::OpenMenuBar() {
  // The small layout has no menu to open.
  if (MainMenu1->isVisible()) MainMenu1->setActiveAction(File1->menuAction());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return TopLevelWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // A key the field's handler refuses never reaches the field.
  if (watched == Edit1) return !Edit1KeyPress(TypedCharacter(key));
  if (watched == Memo1) return !Memo1KeyPress(TypedCharacter(key));
  // F1 while one of the menus is open asks for help, as the platform does.
  if (key->key() == Qt::Key_F1) {
    HelpCommand(HelpContext, 0);
    return true;
  }
  return TopLevelWindow::eventFilter(watched, event);
}

void ShowHelpContents() {
  SetHelpFile(HelpFileName);
  HelpCommand(HelpContents, 0);
}

void TForm1::FormCreate() {
  // A failed start-up is shown before the window, which then keeps its designed state.
  if (!Guarded([this] { StartUp(); })) return;
  if (State.BigDisplay)
    ShowBigDisplay();
  else
    ShowSmallDisplay();
}

void TForm1::SetDefaults() {
  State.BigDisplay = true;
  State.OnTop = false;
  State.SavedLeft = State.SavedTop = 0;
}

void TForm1::StartUp() {
  if (!State.StartupPending) return;
  SetDefaults();
  Preferences prefs = LoadPreferences(Book.Folder());
  State.BigDisplay = prefs.BigDisplay;
  State.OnTop = prefs.OnTop;
  State.SavedLeft = prefs.SavedLeft;
  State.SavedTop = prefs.SavedTop;
  Book.OpenEntries();
  State.StartupPending = false;
  MoveToStartPlace();
  if (State.BigDisplay)
    ShowBigDisplay();
  else
    ShowSmallDisplay();
}

void TForm1::MoveToStartPlace() {
  int height = State.BigDisplay ? BigHeight : Panel1->height() + SmallBand;
  int band = State.BigDisplay ? TitleBandHeight() : height;
  std::vector<ScreenArea> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    QRect area = screen->geometry();
    screens.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  ScreenArea place =
      StartPlace({State.SavedLeft, State.SavedTop, OuterWidth(), height}, band, screens);
  MoveTo(place.left, place.top);
}

void TForm1::SetMenusShown(bool shown) {
  for (QMenu* menu : {File1, Option1, Help1}) {
    menu->menuAction()->setVisible(shown);
    menu->menuAction()->setEnabled(shown);
  }
  // With no menu left to show, the menu bar takes no room.
  MainMenu1->setVisible(shown);
}

void TForm1::ShowBigDisplay() {
  SetOuterHeight(BigHeight);
  Button5->setText(QStringLiteral("SMALL"));
  SetMenusShown(true);
  Image1->setVisible(false);
  Image2->setVisible(true);
  Button2->setEnabled(true);
  Button3->setEnabled(true);
  Panel1->move(0, 0);
  Client->SetBackground(QPalette::Button);
  if (State.RestyleWindow) {
    setWindowTitle(QString::fromLatin1(MainCaption));
    SetFramed(true);
    ApplyStacking();
  }
  State.RestyleWindow = false;
}

void TForm1::ShowSmallDisplay() {
  SetOuterHeight(SmallFirstHeight);
  Button5->setText(QStringLiteral("BIG"));
  SetMenusShown(false);
  Image1->setVisible(true);
  Image2->setVisible(false);
  Button2->setEnabled(false);
  Button3->setEnabled(false);
  Panel1->move(0, SmallBand);
  SetOuterHeight(Panel1->height() + SmallBand);
  Client->SetBackground(QPalette::Highlight);
  setWindowTitle(QString());
  SetFramed(false);
  if (State.RestyleWindow) ApplyStacking();
  State.RestyleWindow = false;
}

void TForm1::ToggleDisplay() {
  bool going_small = State.BigDisplay;
  State.BigDisplay = !State.BigDisplay;
  int top = TopAfterToggle(going_small, Top(), OuterHeight(), ScreenHeight());
  if (top != Top()) MoveTo(Left(), top);
  if (State.BigDisplay)
    ShowBigDisplay();
  else
    ShowSmallDisplay();
}

void TForm1::ApplyStacking() {
  AlwaysOnTop1->setChecked(State.OnTop);
  SetStaysOnTop(State.OnTop);
}

void TForm1::ToggleOnTop() {
  bool on_top = !AlwaysOnTop1->isChecked();
  AlwaysOnTop1->setChecked(on_top);
  State.OnTop = on_top;
  SetStaysOnTop(on_top);
}

void TForm1::Launch() {
  Guarded([this] { ApplyStacking(); });
}

void TForm1::Button1Click() {
  if (Book.NewEntry() && !State.BigDisplay) ToggleDisplay();
}

void TForm1::Button2Click() {
  Book.SaveCurrentEntry();
}
void TForm1::Button3Click() {
  Book.DeleteCurrentEntry();
}

void TForm1::Button4Click() {
  Book.PasteEntry();
  if (!State.BigDisplay) {
    State.BigDisplay = true;
    ShowBigDisplay();
  }
}

void TForm1::Button5Click() {
  ToggleDisplay();
}
void TForm1::Button6Click() {
  showMinimized();
}

void TForm1::Button7Click() {
  SaveAndClose();
}

void TForm1::ComboBox1Change() {
  Book.SelectEntry();
}

bool TForm1::Edit1KeyPress(char key) {
  return EnterKeyPress(key);
}

bool TForm1::Memo1KeyPress(char key) {
  return EnterKeyPress(key);
}

bool TForm1::EnterKeyPress(char key) {
  bool pass = false;
  return Guarded([&] { pass = Book.SaveOnEnter(key); }) && pass;
}

void TForm1::Image1Click() {
  State.RestyleWindow = true;
  ToggleDisplay();
}

void TForm1::Image2click() {
  State.RestyleWindow = true;
  ToggleDisplay();
}

void TForm1::Exit1Click() {
  SaveAndClose();
}

void TForm1::SaveAndClose() {
  // The entry files are safe already, so a failed write of the preferences is shown and the
  // window closes all the same. The close writes the preferences once more, with the same
  // content, unless this write just failed: one box for one failure.
  if (!Guarded([this] { SavePreferences(); })) preferences_failed_ = true;
  close();
}

void TForm1::About1Click() {
  ShowHelpContents();
}
void TForm1::Image3click() {
  ShowHelpContents();
}

void TForm1::About2Click() {
  if (about_) about_->show();
}

void TForm1::AlwaysOnTop1Click() {
  // Qt has already flipped the mark of a checkable item; the command decides by the mark as
  // it was.
  AlwaysOnTop1->setChecked(!AlwaysOnTop1->isChecked());
  ToggleOnTop();
}
void TForm1::ToggleBigSmasllScreenSize1Click() {
  ToggleDisplay();
}

void TForm1::SavePreferences() {
  // Where the platform cannot tell the window's place, the stored place is kept.
  bool known = WindowPositionKnown();
  ::SavePreferences(Book.Folder(), {known ? Left() : State.SavedLeft,
                                    known ? Top() : State.SavedTop, State.BigDisplay, State.OnTop});
}

std::string TForm1::TitleText() const {
  return ToWindows1252(Edit1->text());
}
void TForm1::SetTitleText(const std::string& text) {
  Edit1->setText(FromWindows1252(text));
}
void TForm1::FocusTitle() {
  FocusAndActivate(Edit1);
}
int TForm1::UnstorableCharacters() const {
  return ::UnstorableCharacters(Edit1->text()) + Memo1->UnstorableCharacters();
}
std::string TForm1::ContentsText() const {
  return Memo1->Windows1252Text();
}
void TForm1::SetContentsText(const std::string& text) {
  Memo1->SetWindows1252Text(text);
}
void TForm1::FocusContents() {
  FocusAndActivate(Memo1);
}
std::string TForm1::ClipboardText() const {
  return MemoField::AsWindows1252Text(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}
void TForm1::OfferContents() {
  Memo1->selectAll();
  Memo1->CopyToClipboard();
}
void TForm1::SetItemNumber(const std::string& caption) {
  Panel2->setText(FromWindows1252(caption));
}
void TForm1::SetListItems(const std::vector<std::string>& titles) {
  QStringList items;
  items.reserve(static_cast<qsizetype>(titles.size()));
  for (const std::string& title : titles) items.append(FromWindows1252(title));
  ComboBox1->SetItems(items);
}
void TForm1::RenameListItem(int index, const std::string& title) {
  ComboBox1->RenameItem(index, FromWindows1252(title));
}
void TForm1::AddListItem(const std::string& title) {
  ComboBox1->addItem(FromWindows1252(title));
}
void TForm1::RemoveListItem(int index) {
  ComboBox1->removeItem(index);
}
void TForm1::SelectListItem(int index) {
  ComboBox1->SetItemIndex(index);
}
int TForm1::SelectedListItem() const {
  return ComboBox1->ItemIndex();
}
void TForm1::ShowMessage(const std::string& text) {
  ::ShowMessage(text);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!preferences_failed_) Guarded([this] { SavePreferences(); });
  event->accept();
  QCoreApplication::quit();
}
