#include "SnipcardApplication.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QIcon>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "BookFileWatcher.h"
#include "EntryCommand.h"
#include "InstanceChannel.h"
#include "PickAnswer.h"
#include "Summon.h"
#include "TerminationSignals.h"
#include "TrayIcon.h"
#include "desktop/DesktopFactory.h"
#include "platform/ControlCharacters.h"
#include "platform/TextFile.h"
#include "platform/qt/DesktopLook.h"
#include "platform/qt/WindowOwner.h"
#include "prefs/Preferences.h"
#include "storage/EntrySidecar.h"
#include "storage/EntryTextFile.h"
#include "ui/AboutWindow.h"
#include "ui/HelpViewer.h"
#include "ui/MainWindow.h"
#include "ui/SummonOptions.h"
#include "ui/UserSettings.h"

namespace {

// The desktop entry's name: docks and task switchers match the window with it (on Wayland
// it is the window's app id).
const QString DesktopFileName = QStringLiteral("io.github.snipcard.Snipcard");
const QString ApplicationIcon = QStringLiteral(":/icons/hicolor/256x256/snipcard.png");

constexpr const char* NotAnsweringText =
    "Snipcard is already running in this folder, but it does not answer. This start ends "
    "without changing any of its files.";
constexpr const char* CannotLockText =
    "Snipcard cannot lock this folder, so it cannot make sure that it runs here only once, "
    "and no Snipcard running here answers. This start ends without changing any of its files.";

}  // namespace

SnipcardApplication::SnipcardApplication(int argc, char** argv, const std::string& folder,
                                         CommandAction action)
    : action_(action),
      activation_token_(qgetenv("XDG_ACTIVATION_TOKEN")),
      startup_id_(qgetenv("DESKTOP_STARTUP_ID")),
      arguments_(argc, argv),
      qt_(arguments_.Count(), arguments_.Values()),
      folder_(folder) {
  QGuiApplication::setDesktopFileName(DesktopFileName);
  UseDesktopLook(qt_);
  QApplication::setWindowIcon(QIcon(ApplicationIcon));
}

// The windows go first, the channel and the lock after them, Qt's application object last.
SnipcardApplication::~SnipcardApplication() = default;

std::optional<int> SnipcardApplication::Start() {
  struct stat identity {};
  if (folder_.Files().Stat(folder_.Path(), &identity) != 0 || !S_ISDIR(identity.st_mode)) {
    std::cerr << "snipcard: the data folder " << folder_.Path() << " is not there\n";
    return 1;
  }
  const std::string channel = InstanceChannelName(identity);

  // One run per data folder, settled before any file of the folder is read: a second start
  // hands over to the running one and ends. The running one may still be starting (reading
  // a large book, say) and answer only later, so the start keeps asking while the lock stays
  // held, and takes over when the lock comes free meanwhile. A lock that cannot be had in a
  // folder that can be written keeps every writer but one out all the same: such a start
  // hands over or ends. Only in a folder that cannot be written is there nothing to guard.
  QDeadlineTimer deadline(hand_over_wait_);
  for (bool first = true;; first = false) {
    lock_ = std::make_unique<InstanceLock>(folder_, true);
    if (first) TellFolderAccess(*lock_);
    const InstanceLock::Outcome outcome = lock_->Result();
    if (outcome == InstanceLock::Outcome::Taken) break;
    const bool held = outcome == InstanceLock::Outcome::HeldElsewhere;
    if (!held && folder_.Files().Access(folder_.Path(), W_OK) != 0) break;
    auto still_held = [this] {
      return InstanceLock(folder_).Result() == InstanceLock::Outcome::HeldElsewhere;
    };
    auto once = [] { return false; };
    int wait = static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
    if (action_ == CommandAction::Pick) {
      const ChannelWords pick{PickRequest, activation_token_.toStdString(),
                              startup_id_.toStdString()};
      ChannelAnswer answer = held ? AskInstance(channel, pick, wait, still_held)
                                  : AskInstance(channel, pick, wait, once);
      if (answer.status == ChannelAnswer::Status::Answered)
        return PickExitCode(answer.words, std::cerr);
    } else if (held ? AskToShow(channel, wait, still_held) : AskToShow(channel, wait, once)) {
      return 0;
    }
    if (held && !deadline.hasExpired()) continue;
    std::string text = NotAnsweringText;
    if (!held && lock_->Error())
      text = std::string(CannotLockText) + "\n\n" + lock_->Error()->Operation() + " " +
             EscapeControls(lock_->Error()->Path()) + ": " + std::strerror(lock_->Error()->Errno());
    boxes_.ShowMessage(nullptr, text);
    return 1;
  }
  // With the folder to this run alone, what a killed run left half-written is stale.
  if (lock_->Result() == InstanceLock::Outcome::Taken) {
    RemoveStaleReplacements(folder_, {EntryTextFileName, SidecarFileName, PreferencesFileName});
    channel_ = std::make_unique<InstanceServer>(
        channel, [this](const ChannelWords& request, const InstanceServer::Reply& reply) {
          if (request.front() == PickRequest && request.size() == 3)
            ServePick(request, reply);
          else
            reply(Serve(request));
        });
    if (!channel_->Listening())
      std::cerr << "snipcard: a second start cannot reach this one yet (" << channel_->Problem()
                << "); it keeps trying\n";
  }

  settings_ = std::make_unique<UserSettings>();
  if (!desktop_) desktop_ = MakeDesktop();
  desktop_->Autostart().AdoptEarlierName();
  window_ = std::make_unique<MainWindow>(folder_, boxes_, desktop_.get());
  // A signal finds nobody to answer a box (at logout nobody is there): the window closes
  // without the question about unsaved text.
  new TerminationSignals([w = window_.get()] { w->CloseWithoutAsking(); }, window_.get());
  about_ = std::make_unique<AboutWindow>();
  help_ = std::make_unique<HelpViewer>();
  KeepAbove(about_.get(), window_.get());
  KeepAbove(help_.get(), window_.get());
  QObject::connect(window_.get(), &MainWindow::aboutRequested, about_.get(), &QWidget::show);
  QObject::connect(window_.get(), &MainWindow::helpRequested, help_.get(), &HelpViewer::ShowHelp);
  QObject::connect(about_.get(), &AboutWindow::done, window_.get(), &MainWindow::FocusTitleField);
  QObject::connect(window_.get(), &MainWindow::closed, &qt_, &QCoreApplication::quit);
  // What other programs (a sync tool, an editor) do to scard.txt shows in the window at once.
  watcher_ = std::make_unique<BookFileWatcher>(
      QString::fromLocal8Bit(folder_.Path()), [w = window_.get()] { return w->ShowChangedBook(); });
  SetUpSummon();
  // The run ends when the main window closes, and only then: not when the last window
  // shown closes while the main window is hidden in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  tray_ = std::make_unique<TrayIcon>(*window_, *desktop_);
  QObject::connect(tray_.get(), &TrayIcon::shownChanged, window_.get(), &MainWindow::SetTrayShown);
  if (autostart_ && window_->KeepsInTray() && action_ == CommandAction::Run) {
    // At login the panel often comes after the programs: the window waits for it a while.
    QTimer::singleShot(tray_wait_, window_.get(), [w = window_.get()] {
      if (!w->TrayShown()) w->show();
    });
  } else {
    window_->show();
  }
  if (action_ == CommandAction::Pick) summon_->Summon({activation_token_, startup_id_, 0});
  return std::nullopt;
}

void SnipcardApplication::TellFolderAccess(const InstanceLock& lock) const {
  char* resolved = ::realpath(folder_.Path().c_str(), nullptr);
  const std::string folder = EscapeControls(resolved ? resolved : folder_.Path());
  std::free(resolved);
  if (std::optional<mode_t> mode = lock.NarrowedFrom()) {
    char before[8];
    std::snprintf(before, sizeof before, "%04o", static_cast<unsigned>(*mode));
    std::cerr << "snipcard: the data folder " << folder << " was open to other users (mode "
              << before << "); Snipcard closed it to them, so that none of them can hold its "
              << "lock and keep Snipcard from starting here\n";
  } else if (lock.OpenToOthers()) {
    std::cerr << "snipcard: other users can open the data folder " << folder
              << ", so one of them could hold its lock and keep Snipcard from starting here\n";
  }
}

void SnipcardApplication::SetUpSummon() {
  summon_ = new Summoner(*window_, *settings_, *desktop_);
  auto* options = new SummonOptions(window_->OptionsMenu(), window_.get(), *settings_);
  QObject::connect(desktop_.get(), &Desktop::shortcutPressed, summon_,
                   [this](std::uint32_t time, const QByteArray& token) {
                     summon_->Summon({token, {}, time});
                   });
  // Told once the window shows, not in the middle of the start.
  QObject::connect(
      desktop_.get(), &Desktop::shortcutTaken, options,
      [options](const QString& keys) { options->TellShortcutTaken(keys); }, Qt::QueuedConnection);
  QObject::connect(options, &SummonOptions::shortcutChanged, desktop_.get(),
                   [this](const QString& keys) { desktop_->SetShortcut(keys); });
  desktop_->SetShortcut(settings_->Shortcut());
}

ChannelWords SnipcardApplication::Serve(const ChannelWords& request) {
  const std::string& kind = request.front();
  if (kind == ShowRequest && request.size() == 1) {
    BringForward();
    return {ShownAnswer};
  }
  if (!window_ || !summon_) return {};
  CommandAction action = kind == "list"    ? CommandAction::List
                         : kind == "print" ? CommandAction::Print
                         : kind == "copy"  ? CommandAction::Copy
                                           : CommandAction::Run;
  const EntryBook& book = window_->Book();
  if (action == CommandAction::Run || request.size() != 2 || !book.Opened()) return {};
  try {
    EntryCommandOutcome outcome = AnswerEntryCommand(
        action, request[1], book.EntryCount(), [&](int n) { return book.ReadTitle(n); },
        [&](int n) { return book.ReadBody(n); });
    // The body goes to the clipboard as a pick of it from the tray puts it there: an empty
    // one leaves the clipboard alone.
    if (action == CommandAction::Copy && outcome.entry) window_->OfferEntry(outcome.entry);
    return {"done", std::to_string(outcome.exit_code), outcome.out, outcome.err};
  } catch (const std::exception&) {
    return {};
  }
}

void SnipcardApplication::ServePick(const ChannelWords& request,
                                    const InstanceServer::Reply& reply) {
  if (!window_ || !summon_) {
    reply({});
    return;
  }
  summon_->Summon({QByteArray::fromStdString(request[1]), QByteArray::fromStdString(request[2]), 0},
                  [reply](bool forward) { reply({forward ? ShownAnswer : NotForwardAnswer}); });
  if (QWidget* box = QApplication::activeModalWidget()) box->raise();
}

int SnipcardApplication::Run() {
  if (std::optional<int> code = Start()) return *code;
  return QApplication::exec();
}

void SnipcardApplication::BringForward() {
  if (window_) {
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
  }
  if (QWidget* box = QApplication::activeModalWidget()) {
    box->raise();
    box->activateWindow();
  }
}
