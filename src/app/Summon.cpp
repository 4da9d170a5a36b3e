#include "Summon.h"

#include <QApplication>
#include <QClipboard>
#include <QWindow>
#include <utility>

#include "ui/MainWindow.h"
#include "ui/UserSettings.h"

namespace {

constexpr int PollInterval = 20;     // milliseconds between looks at the active window
constexpr int MostTries = 100;       // two seconds for the previous window to become active
constexpr int AttentionWait = 1000;  // milliseconds the desktop has to bring the window forward

}  // namespace

Summoner::Summoner(MainWindow& window, UserSettings& settings, Desktop& desktop)
    : QObject(&window), window_(window), settings_(settings), desktop_(desktop) {
  wait_.setInterval(PollInterval);
  connect(&wait_, &QTimer::timeout, this, [this] { PasteWhenActive(); });
  forward_poll_.setInterval(PollInterval);
  connect(&forward_poll_, &QTimer::timeout, this, [this] { WatchForward(); });
  connect(&window_, &MainWindow::summonedPick, this,
          [this](const QString& offered) { GiveBack(offered); });
  connect(&window_, &MainWindow::summonedEscape, this, [this] { GiveBack({}); });
  // What the desktop granted for the paste holds across runs, so that it asks the user once.
  desktop_.SetPasteGrant(settings_.PasteGrant());
  connect(&desktop_, &Desktop::pasteGrantChanged, this,
          [this](const QString& grant) { settings_.SetPasteGrant(grant); });
}

void Summoner::Summon(const SummonRequest& request, std::function<void(bool forward)> told) {
  wait_.stop();
  if (!window_.Summoned()) {
    previous_ = 0;
    unnamed_previous_ = false;
    was_minimized_ = window_.isMinimized();
    // Hidden (kept in the tray, say) is a state of its own to go back to.
    was_hidden_ = !window_.isVisible();
  }
  // A summon the desktop kept from coming forward is still on when the user summons again
  // from another program: the paste goes where the user is now.
  const Desktop::WindowId active = desktop_.ActiveWindow();
  // A Wayland desktop names no other program's window: one had the keyboard when none of
  // ours had it.
  const bool from_unnamed_window = !active && desktop_.Kind() == Desktop::Session::Wayland &&
                                   QGuiApplication::applicationState() != Qt::ApplicationActive;
  const bool from_another_window = (active && !desktop_.Ours(active)) || from_unnamed_window;
  if (active && from_another_window) {
    previous_ = active;
    unnamed_previous_ = false;
  }
  if (from_unnamed_window) {
    previous_ = 0;
    unnamed_previous_ = true;
  }
  if (window_.isMinimized() || !window_.isVisible()) window_.showNormal();
  window_.raise();
  desktop_.BringForward(window_, request);
  window_.activateWindow();
  window_.EnterSummoned(from_another_window);
  if (told) waiting_.push_back(std::move(told));
  forward_limit_ = QDeadlineTimer(AttentionWait);
  forward_poll_.start();
}

bool Summoner::Forward() const {
  const Desktop::WindowId active = desktop_.ActiveWindow();
  return active ? desktop_.Ours(active) : window_.isActiveWindow();
}

void Summoner::WatchForward() {
  // A summon that is over (the user chose already) was forward.
  const bool forward = !window_.Summoned() || Forward();
  if (!forward && !forward_limit_.hasExpired()) return;
  forward_poll_.stop();
  if (!forward) QApplication::alert(&window_);
  for (const auto& tell : std::exchange(waiting_, {})) tell(forward);
}

void Summoner::GiveBack(const QString& body) {
  // Without a body offered the clipboard holds what it held before the pick: that is not
  // the user's choice to paste. Where the desktop types into no other program, the user
  // pastes.
  const bool into_previous = !body.isEmpty() && (previous_ || unnamed_previous_) &&
                             settings_.PasteIntoPreviousProgram() && desktop_.CanPaste();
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
  if (previous_) desktop_.Activate(previous_);
  if (into_previous) {
    tries_ = 0;
    wait_.start();
  }
}

void Summoner::PasteWhenActive() {
  // A window the desktop does not name has the keyboard back once ours lost it.
  const bool back = previous_ ? desktop_.ActiveWindow() == previous_
                              : QGuiApplication::applicationState() != Qt::ApplicationActive;
  if (back) {
    wait_.stop();
    desktop_.SendPaste();
    return;
  }
  if (++tries_ >= MostTries) wait_.stop();
}
