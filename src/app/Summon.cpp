#include "Summon.h"

#include <QApplication>
#include <QClipboard>
#include <QWindow>

#include "platform/qt/X11Desktop.h"
#include "ui/MainWindow.h"
#include "ui/UserSettings.h"

namespace {

constexpr int PollInterval = 20;     // milliseconds between looks at the active window
constexpr int MostTries = 100;       // two seconds for the previous window to become active
constexpr int AttentionWait = 1000;  // milliseconds the desktop has to bring the window forward

// Whether window is one of this program's own top-level windows.
bool OwnWindow(std::uint32_t window) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->internalWinId() == window) return true;
  return false;
}

}  // namespace

Summoner::Summoner(MainWindow& window, UserSettings& settings)
    : QObject(&window), window_(window), settings_(settings) {
  wait_.setInterval(PollInterval);
  connect(&wait_, &QTimer::timeout, this, [this] { PasteWhenActive(); });
  connect(&window_, &MainWindow::summonedPick, this,
          [this](const QString& offered) { GiveBack(offered); });
  connect(&window_, &MainWindow::summonedEscape, this, [this] { GiveBack({}); });
}

void Summoner::Summon(const SummonRequest& request) {
  wait_.stop();
  if (!window_.Summoned()) {
    previous_ = 0;
    was_minimized_ = window_.isMinimized();
    // Hidden (kept in the tray, say) is a state of its own to go back to.
    was_hidden_ = !window_.isVisible();
  }
  // A summon the desktop kept from coming forward is still on when the user summons again
  // from another program: the paste goes where the user is now.
  const std::uint32_t active = X11ActiveWindow();
  if (active && !OwnWindow(active)) previous_ = active;
  if (window_.isMinimized() || !window_.isVisible()) window_.showNormal();
  window_.raise();
  if (RunsOnX11()) {
    // The time of the user's action lets the window manager's focus-stealing prevention see
    // that the user asked for the window. Without one (a portal's shortcut, a launcher that
    // gave no startup id) the request is made as a pager makes it: the user did ask.
    std::uint32_t time = request.time;
    if (!time) time = StartupIdTime(request.startup_id).value_or(0);
    const auto id = static_cast<std::uint32_t>(window_.winId());
    X11ActivateWindow(id, time, time == 0);
    X11CompleteStartup(id, request.startup_id);
  } else if (!request.activation_token.isEmpty()) {
    // Qt's Wayland platform takes the token from the environment when it activates a window.
    qputenv("XDG_ACTIVATION_TOKEN", request.activation_token);
  }
  window_.activateWindow();
  window_.EnterSummoned(active && !OwnWindow(active));
  QTimer::singleShot(AttentionWait, this, [this] { AlertUnlessActive(); });
}

void Summoner::AlertUnlessActive() {
  if (window_.Summoned() && !window_.isActiveWindow()) QApplication::alert(&window_);
}

void Summoner::GiveBack(const QString& body) {
  // Without a body offered the clipboard holds what it held before the pick: that is not
  // the user's choice to paste. On XWayland inside a Wayland session keys reach X11 windows
  // alone, and no program types into another there: the user pastes.
  const bool into_previous = !body.isEmpty() && previous_ && settings_.PasteIntoPreviousProgram() &&
                             X11Session() && X11CanSendKeys();
  if (into_previous) {
    // Terminals paste the primary selection on Shift+Insert, the others the clipboard; both
    // hold what the pick offered, whatever took the clipboard since.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(body, QClipboard::Clipboard);
    clipboard->setText(body, QClipboard::Selection);
  }
  // Back into the tray it came from; without a tray now the window stays, the only way in.
  if (was_hidden_) {
    if (window_.TrayShown()) window_.HideToTray();
  } else if (was_minimized_)
    window_.showMinimized();
  if (previous_) X11ActivateWindow(previous_, 0, true);
  if (into_previous) {
    tries_ = 0;
    wait_.start();
  }
}

void Summoner::PasteWhenActive() {
  if (X11ActiveWindow() == previous_) {
    wait_.stop();
    X11SendShiftInsert();
    return;
  }
  if (++tries_ >= MostTries) wait_.stop();
}
