#include "MainWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <functional>

#include "DesignFont.h"
#include "DropDownList.h"
#include "EditField.h"
#include "MemoField.h"
#include "Picture.h"
#include "desktop/none/NoDesktop.h"
#include "platform/qt/ActivationWatch.h"
#include "platform/qt/BookText.h"
#include "platform/qt/DisplayPlatform.h"
#include "prefs/Preferences.h"

namespace {

constexpr int DesignLeft = 244, DesignTop = 247;

}  // namespace

namespace {

std::unique_ptr<Desktop> NoDesktopUnless(const Desktop* desktop) {
  return desktop ? nullptr : std::make_unique<NoDesktop>();
}

}  // namespace

MainWindow::MainWindow(const DataFolder& folder, MessageBoxes& boxes, Desktop* desktop)
    : folder_(folder),
      own_desktop_(NoDesktopUnless(desktop)),
      desktop_(desktop ? *desktop : *own_desktop_),
      guard_(boxes, this),
      view_(controls_, state_, boxes, desktop_, this),
      book_(view_, folder_),
      display_(*this, controls_, state_) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(MainCaption));
  setFont(DesignFont(11));
  controls_.Build(this);
  display_.PaintColours();
  BindEvents();
  BindSummonEvents();
  // The typed search finds entries by their bodies too.
  controls_.EntryList->SetBodySource([this](int index) {
    const int n = index + 1;
    return n <= book_.EntryCount() ? FromBookText(book_.ReadBody(n)) : QString();
  });
  MoveTo(DesignLeft, DesignTop);
  SetOuterSize(BigDesignWidth, BigDesignHeight);
  new ActivationWatch(this, [this] { Launch(); });
  book_.SetMergeOutsideChanges(settings_.MergeOutsideChanges());
  // A failed start-up is shown before the window, which then keeps its designed state.
  guard_.Guarded([this] { StartUp(); });
}

void MainWindow::StartUp() {
  Preferences prefs = LoadPreferences(folder_);
  state_.BigDisplay = prefs.BigDisplay;
  state_.OnTop = prefs.OnTop;
  state_.SavedLeft = prefs.SavedLeft;
  state_.SavedTop = prefs.SavedTop;
  display_.SetBigSize(settings_.BigDisplaySize());
  book_.OpenEntries();
  state_.StartupPending = false;
  display_.MoveToStartPlace();
  display_.ShowDisplay(Restyle::None);
}

void MainWindow::Launch() {
  guard_.Guarded([this] { display_.ApplyStacking(); });
}

void MainWindow::BindEvents() {
  const MainWindowControls& c = controls_;
  auto guarded = [this](std::function<void()> command) {
    return [this, command = std::move(command)] {
      guard_.Guarded(command);
      BookMayHaveChanged();
    };
  };
  connect(c.NewButton, &QPushButton::clicked, this, guarded([this] { NewEntry(); }));
  connect(c.SaveButton, &QPushButton::clicked, this, guarded([this] { book_.SaveCurrentEntry(); }));
  connect(c.DeleteButton, &QPushButton::clicked, this,
          guarded([this] { book_.DeleteCurrentEntry(); }));
  connect(c.PasteButton, &QPushButton::clicked, this, guarded([this] { PasteEntry(); }));
  // What an earlier command offered is not this pick's: the summon pastes only what it offers.
  connect(c.EntryList, &DropDownList::picked, this, [this, guarded](int index) {
    view_.TakeOffered();
    if (PickedOverUnsavedText(index)) return;
    guarded([this] {
      book_.SelectEntry();
      if (view_.SelectedListItem() == book_.CurrentEntry() - 1)
        view_.NotePick(book_.CurrentEntry());
    })();
  });
  connect(c.NewItem, &QAction::triggered, this, guarded([this] { NewEntry(); }));
  connect(c.SaveItem, &QAction::triggered, this, guarded([this] { book_.SaveCurrentEntry(); }));
  connect(c.UndoDeleteItem, &QAction::triggered, this, guarded([this] { book_.UndoDelete(); }));
  connect(c.FindItem, &QAction::triggered, this, [this] { FindEntry(); });
  // Whether there is a delete to undo changes with DEL and Undo Delete only; the mark is
  // brought up to date after every command all the same, and whenever the menu opens.
  connect(c.FileMenu, &QMenu::aboutToShow, this, [this] { UpdateUndoDelete(); });

  auto toggle = guarded([this] { display_.ToggleDisplay(Restyle::None); });
  connect(c.DisplayButton, &QPushButton::clicked, this, toggle);
  connect(c.ToggleDisplayItem, &QAction::triggered, this, toggle);
  auto restyle = guarded([this] { display_.ToggleDisplay(Restyle::Window); });
  connect(c.BigDisplayIcon, &Picture::clicked, this, restyle);
  connect(c.SmallDisplayIcon, &Picture::clicked, this, restyle);
  connect(c.AlwaysOnTopItem, &QAction::triggered, this, guarded([this] { AlwaysOnTop(); }));
  connect(c.MinimizeButton, &QPushButton::clicked, this, guarded([this] { showMinimized(); }));

  // "X" is the window's close button; "Exit" always ends the run. Both guard their steps and
  // tell of a changed book themselves (SettleUnsavedText).
  connect(c.ExitButton, &QPushButton::clicked, this, [this] {
    if (ClosesToTray())
      HideToTray();
    else
      SaveAndClose();
  });
  connect(c.ExitItem, &QAction::triggered, this, [this] { SaveAndClose(); });
  BindTrayOptions();

  // F1 anywhere in the window asks for the contents, as the help icon does.
  auto help = guarded([this] { Q_EMIT helpRequested(HelpTopic::Contents); });
  connect(c.HelpIcon, &Picture::clicked, this, help);
  connect(c.ContentsItem, &QAction::triggered, this, help);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, help);
  connect(c.AboutItem, &QAction::triggered, this, guarded([this] { Q_EMIT aboutRequested(); }));
  // F10 opens the menu bar, as Alt pressed and released alone does (the style's menu-bar
  // navigation).
  connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
          [this] { OpenMenuBar(); });

  // The notice waits until the paste or drop is over: a box inside a drop would hold up the
  // program the text came from.
  connect(
      c.ContentsField, &MemoField::insertionCut, this,
      [this] { view_.ShowMessage(InsertionCutText); }, Qt::QueuedConnection);

  c.TitleField->installEventFilter(this);
  c.ContentsField->installEventFilter(this);
  for (QMenu* menu : {c.FileMenu, c.OptionsMenu, c.HelpMenu}) menu->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return TopLevelWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // A key the field's handler refuses never reaches the field.
  if (watched == controls_.TitleField || watched == controls_.ContentsField)
    return !EnterKeyPress(TypedCharacter(key));
  // F1 while one of the menus is open asks for help, as the platform does.
  if (key->key() == Qt::Key_F1) {
    guard_.Guarded([this] { Q_EMIT helpRequested(HelpTopic::Contents); });
    return true;
  }
  return TopLevelWindow::eventFilter(watched, event);
}

void MainWindow::BindSummonEvents() {
  // After the book's own handling of the pick: a pick it refused (unsaved text kept) does not
  // end the summon.
  connect(controls_.EntryList, &DropDownList::picked, this, [this](int index) {
    const QString offered = view_.TakeOffered();
    if (!summoned_ || book_.CurrentEntry() != index + 1) return;
    LeaveSummoned();
    Q_EMIT summonedPick(offered);
  });
  summon_escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  summon_escape_->setEnabled(false);
  connect(summon_escape_, &QShortcut::activated, this, [this] {
    if (!summoned_) return;
    // The shortcut takes Esc before an open list or list of matches sees it: Esc closes them
    // first, taking back what was typed, as it does when not summoned.
    DropDownList* list = controls_.EntryList;
    if (list->MatchPopup()->isVisible()) {
      list->DropTyped();
      return;
    }
    if (list->view()->isVisible()) {
      list->hidePopup();
      return;
    }
    list->DropTyped();
    LeaveSummoned();
    Q_EMIT summonedEscape();
  });
}

void MainWindow::EnterSummoned(bool from_another_window) {
  summoned_ = true;
  // Qt may still take the window for the active one when the user has only just gone to the
  // other program: its coming forward is then still to come.
  summon_came_forward_ = isActiveWindow() && !from_another_window;
  summon_escape_->setEnabled(true);
  FindEntry();
}

void MainWindow::LeaveSummoned() {
  summoned_ = false;
  summon_escape_->setEnabled(false);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  TopLevelWindow::resizeEvent(event);
  display_.FitFields();
}

void MainWindow::changeEvent(QEvent* event) {
  // A new application palette (a switch to a dark scheme, say) reaches the window as a
  // change of its own palette; one that comes before the controls exist paints nothing.
  if (event->type() == QEvent::PaletteChange && controls_.ItemNumberBox) display_.PaintColours();
  // A summon walked away from, the user gone on in another program once the window had come
  // forward, is over: a later pick is an ordinary one and pastes nowhere. (A deactivation
  // from before the summon may still arrive after it began.)
  if (event->type() == QEvent::ActivationChange && summoned_) {
    if (isActiveWindow())
      summon_came_forward_ = true;
    else if (summon_came_forward_ && !QApplication::activeWindow())
      LeaveSummoned();
  }
  TopLevelWindow::changeEvent(event);
}

void MainWindow::FocusTitleField() {
  view_.FocusTitle();
}

bool MainWindow::ShowChangedBook() {
  bool reloaded = false, waiting = false;
  guard_.Guarded([&] {
    reloaded = book_.ReloadIfChangedOutside();
    waiting = !reloaded && book_.TextFileChangedOutside();
  });
  UpdateUndoDelete();
  if (reloaded) Q_EMIT bookChanged();
  return waiting;
}

void MainWindow::NewEntry() {
  if (!book_.NewEntry()) return;
  if (!state_.BigDisplay) display_.ToggleDisplay(Restyle::None);
  // The new entry's title is what the user types next, not another search or another NEW.
  view_.FocusTitle();
}

bool MainWindow::PickedOverUnsavedText(int index) {
  bool unsaved = false;
  guard_.Guarded([&] { unsaved = book_.HasUnsavedChanges(); });
  if (!summoned_ || !unsaved || index + 1 == book_.CurrentEntry()) return false;
  // The user is in the middle of another program: the pick goes there, and the edit waits in
  // the fields, still unsaved, for the user's return.
  const QString offered = OfferEntry(index + 1);
  view_.NotePick(index + 1);
  view_.SelectListItem(book_.CurrentEntry() - 1);
  LeaveSummoned();
  Q_EMIT summonedPick(offered);
  return true;
}

void MainWindow::PasteEntry() {
  if (book_.PasteEntry() && !state_.BigDisplay) {
    state_.BigDisplay = true;
    display_.ShowBigDisplay(Restyle::None);
  }
}

void MainWindow::FindEntry() {
  QLineEdit* field = controls_.EntryList->lineEdit();
  FocusAndActivate(controls_.EntryList);
  field->selectAll();
}

void MainWindow::UpdateUndoDelete() {
  controls_.UndoDeleteItem->setEnabled(book_.CanUndoDelete());
}

void MainWindow::BookMayHaveChanged() {
  UpdateUndoDelete();
  Q_EMIT bookChanged();
}

void MainWindow::AlwaysOnTop() {
  controls_.AlwaysOnTopItem->setChecked(!controls_.AlwaysOnTopItem->isChecked());
  display_.ToggleOnTop();
}

bool MainWindow::EnterKeyPress(char key) {
  bool pass = false;
  bool done = guard_.Guarded([&] { pass = book_.SaveOnEnter(key); });
  if (key == '\r') Q_EMIT bookChanged();
  return done && pass;
}

void MainWindow::OpenMenuBar() {
  // The small layout has no menu to open.
  if (controls_.MenuBar->isVisible())
    controls_.MenuBar->setActiveAction(controls_.FileMenu->menuAction());
}

bool MainWindow::SettleUnsavedText() {
  bool asked = false, go_on = false;
  const bool done = guard_.Guarded([&] {
    asked = book_.HasUnsavedChanges();
    go_on = book_.SettleUnsavedChanges();
  });
  // Only a question can lead to a save, or to the book read anew when a save finds its files
  // changed by another program, and either may change the titles.
  if (asked) BookMayHaveChanged();
  return done && go_on;
}

bool MainWindow::SettleBeforeClosing() {
  if (unsaved_settled_) return true;
  // A save that fails is shown, and the window stays with the text still in its fields.
  if (!SettleUnsavedText()) return false;
  unsaved_settled_ = true;
  return true;
}

void MainWindow::SaveAndClose() {
  if (!SettleBeforeClosing()) return;
  // The entry files are safe already, so a failed write of the preferences is shown and the
  // window closes all the same. The close writes the preferences once more, with the same
  // content, unless this write just failed: one box for one failure.
  if (!guard_.Guarded([this] { SavePreferences(); })) preferences_failed_ = true;
  ending_ = true;
  close();
}

void MainWindow::SavePreferences() {
  // Where the platform cannot tell the window's place, the stored place is kept.
  bool known = WindowPositionKnown();
  ::SavePreferences(folder_, {known ? Left() : state_.SavedLeft, known ? Top() : state_.SavedTop,
                              state_.BigDisplay, state_.OnTop});
  // The designed files have no room for the size: it is the user's, kept beside the options.
  const QSize stored = settings_.BigDisplaySize().expandedTo({BigDesignWidth, BigDesignHeight});
  if (display_.BigSize() != stored) settings_.SetBigDisplaySize(display_.BigSize());
}

void MainWindow::CloseWithoutAsking() {
  unsaved_settled_ = true;
  ending_ = true;
  close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!ending_ && ClosesToTray()) {
    event->ignore();
    HideToTray();
    return;
  }
  if (!SettleBeforeClosing()) {
    event->ignore();
    return;
  }
  if (!preferences_failed_) guard_.Guarded([this] { SavePreferences(); });
  event->accept();
  Q_EMIT closed();
}
