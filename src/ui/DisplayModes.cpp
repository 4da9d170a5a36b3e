#include "DisplayModes.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "DisplayPlacement.h"
#include "DragArea.h"
#include "EditField.h"
#include "MemoField.h"
#include "Picture.h"
#include "platform/qt/Colours.h"
#include "platform/qt/Screen.h"
#include "platform/qt/TopLevelWindow.h"

namespace {

constexpr int SmallBand = 10;
// The fields' designed sizes, at the big display's designed size.
constexpr int TitleWidth = 385, ContentsWidth = 393, ContentsHeight = 217;

// The height of the title band by which a framed window is grabbed.
int TitleBandHeight() {
  return std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), 20);
}

}  // namespace

DisplayModes::DisplayModes(TopLevelWindow& window, const MainWindowControls& controls,
                           WindowState& state)
    : window_(window),
      controls_(controls),
      state_(state),
      big_size_(BigDesignWidth, BigDesignHeight) {}

void DisplayModes::SetBigSize(const QSize& size) {
  big_size_ = size.expandedTo(QSize(BigDesignWidth, BigDesignHeight));
}

void DisplayModes::FitFields() {
  if (!state_.BigDisplay) return;
  const QSize outer(window_.OuterWidth(), window_.OuterHeight());
  // Before the window is shown its frame is not known yet; the sizes it was given stand.
  if (window_.isVisible()) big_size_ = outer.expandedTo(QSize(BigDesignWidth, BigDesignHeight));
  const int wider = std::max(0, outer.width() - BigDesignWidth);
  const int taller = std::max(0, outer.height() - BigDesignHeight);
  controls_.TitleField->resize(TitleWidth + wider, controls_.TitleField->height());
  controls_.ContentsField->resize(ContentsWidth + wider, ContentsHeight + taller);
}

void DisplayModes::ShowDisplay(Restyle restyle) {
  if (state_.BigDisplay)
    ShowBigDisplay(restyle);
  else
    ShowSmallDisplay(restyle);
}

void DisplayModes::ShowBigDisplay(Restyle restyle) {
  window_.SetOuterSize(big_size_.width(), big_size_.height());
  controls_.DisplayButton->setText(QStringLiteral("SMALL"));
  SetMenusShown(true);
  controls_.BigDisplayIcon->setVisible(false);
  controls_.SmallDisplayIcon->setVisible(true);
  controls_.SaveButton->setEnabled(true);
  controls_.SaveItem->setEnabled(true);
  controls_.TitleField->setVisible(true);
  controls_.ContentsField->setVisible(true);
  controls_.DeleteButton->setEnabled(true);
  controls_.Strip->move(0, 0);
  controls_.Background->SetBackground(QPalette::Button);
  if (restyle == Restyle::Window) {
    window_.setWindowTitle(QString::fromLatin1(MainCaption));
    window_.SetFramed(true);
    ApplyStacking();
  }
}

void DisplayModes::ShowSmallDisplay(Restyle restyle) {
  controls_.DisplayButton->setText(QStringLiteral("BIG"));
  SetMenusShown(false);
  controls_.BigDisplayIcon->setVisible(true);
  controls_.SmallDisplayIcon->setVisible(false);
  controls_.SaveButton->setEnabled(false);
  controls_.SaveItem->setEnabled(false);
  // Outside the strip the fields cannot be seen; hidden, they take no focus either, so
  // nothing typed in the strip lands in them.
  controls_.TitleField->setVisible(false);
  controls_.ContentsField->setVisible(false);
  controls_.DeleteButton->setEnabled(false);
  controls_.Strip->move(0, SmallBand);
  // The strip as designed, whatever size the big display has.
  window_.SetOuterSize(BigDesignWidth, controls_.Strip->height() + SmallBand);
  controls_.Background->SetBackground(QPalette::Highlight);
  window_.setWindowTitle(QString());
  window_.SetFramed(false);
  if (restyle == Restyle::Window) ApplyStacking();
}

void DisplayModes::ToggleDisplay(Restyle restyle) {
  bool going_small = state_.BigDisplay;
  state_.BigDisplay = !state_.BigDisplay;
  int top = TopAfterToggle(going_small, window_.Top(), window_.OuterHeight(), ScreenHeight());
  if (top != window_.Top()) window_.MoveTo(window_.Left(), top);
  ShowDisplay(restyle);
}

void DisplayModes::SetMenusShown(bool shown) {
  for (QMenu* menu : {controls_.FileMenu, controls_.OptionsMenu, controls_.HelpMenu}) {
    menu->menuAction()->setVisible(shown);
    menu->menuAction()->setEnabled(shown);
  }
  // With no menu left to show, the menu bar takes no room.
  controls_.MenuBar->setVisible(shown);
}

void DisplayModes::ApplyStacking() {
  controls_.AlwaysOnTopItem->setChecked(state_.OnTop);
  window_.SetStaysOnTop(state_.OnTop);
}

void DisplayModes::ToggleOnTop() {
  bool on_top = !controls_.AlwaysOnTopItem->isChecked();
  controls_.AlwaysOnTopItem->setChecked(on_top);
  state_.OnTop = on_top;
  window_.SetStaysOnTop(on_top);
}

void DisplayModes::MoveToStartPlace() {
  int height = state_.BigDisplay ? big_size_.height() : controls_.Strip->height() + SmallBand;
  int width = state_.BigDisplay ? big_size_.width() : BigDesignWidth;
  int band = state_.BigDisplay ? TitleBandHeight() : height;
  std::vector<ScreenArea> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    QRect area = screen->geometry();
    screens.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  ScreenArea place = StartPlace({state_.SavedLeft, state_.SavedTop, width, height}, band, screens);
  window_.MoveTo(place.left, place.top);
}

void DisplayModes::PaintColours() {
  controls_.Background->SetBackground(
      state_.BigDisplay || state_.StartupPending ? QPalette::Button : QPalette::Highlight);
  PaintBackground(controls_.Strip, QPalette::Button);
  // The item number's white box is the palette's field colour, white under a light palette,
  // with the field's own text colour on it under any palette.
  PaintBackground(controls_.ItemNumberBox, QPalette::Base);
}
