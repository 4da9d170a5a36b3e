#pragma once

#include <QApplication>
#include <memory>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "InstanceChannel.h"
#include "desktop/Desktop.h"
#include "platform/DataFolder.h"
#include "platform/InstanceLock.h"
#include "platform/qt/DisplayPlatform.h"
#include "ui/MessageBoxes.h"

class AboutWindow;
class BookFileWatcher;
class HelpViewer;
class InstanceServer;
class MainWindow;
class Summoner;
class UserSettings;
class TrayIcon;

// The program: Qt's application object on the chosen display platform, the data folder, the
// lock and the channel that keep it to one run per folder, and the windows, made in that
// order and ended in the reverse one. What Qt makes program-wide (the application object,
// its style and icon) is set here; nothing else is.
class SnipcardApplication {
 public:
  // Makes Qt's application object from a copy of argc and argv, on the display platform
  // chosen for this environment (see DisplayPlatform.h), for the data folder at folder. With
  // action Pick the window comes forward summoned (see Summon.h): the running one's, else
  // this run's own.
  SnipcardApplication(int argc, char** argv, const std::string& folder,
                      CommandAction action = CommandAction::Run);
  ~SnipcardApplication();
  SnipcardApplication(const SnipcardApplication&) = delete;
  SnipcardApplication& operator=(const SnipcardApplication&) = delete;

  // Starts the run in the data folder. Where a run works there already, asks it to bring
  // its window forward, or says in a box that it does not answer, and returns the exit code
  // (0 or 1; for a pick, see PickAnswer.h); so too where the folder can be written but not locked.
  // A folder that is not there is told on the standard error (1). Otherwise makes the windows,
  // shows the main window and returns nothing: the run goes on.
  std::optional<int> Start();
  // How long Start waits for a running instance to answer; ten seconds unless set.
  void SetHandOverWait(int milliseconds) { hand_over_wait_ = milliseconds; }
  // The run was started at login by the autostart entry: with "Keep in Tray When Closed" on
  // it starts hidden in the tray, and shows its window only when no tray has shown the icon
  // within the wait (SetTrayWait; five seconds unless set).
  void SetAutostart(bool autostart) { autostart_ = autostart; }
  void SetTrayWait(int milliseconds) { tray_wait_ = milliseconds; }
  // The desktop the run works with, in place of the one this session has (see
  // DesktopFactory.h); given before Start.
  void SetDesktop(std::unique_ptr<Desktop> desktop) { desktop_ = std::move(desktop); }
  // Start, then the event loop until the main window has closed; the exit code.
  int Run();

 private:
  // A second start's request: the main window restored, raised and activated; a box it
  // shows stays in front of it.
  void BringForward();
  // A request on the channel: "show", or "list", "print" and "copy" with the TEXT naming an
  // entry, answered "done", the exit code, the output and the error text. An unknown request
  // is dropped unanswered.
  ChannelWords Serve(const ChannelWords& request);
  // "pick" with the activation token and the startup id: the window summoned, and answered
  // once it is forward ("shown") or the desktop kept it back ("not-forward").
  void ServePick(const ChannelWords& request, const InstanceServer::Reply& reply);
  // The summon's parts: the Options items, the global shortcut.
  void SetUpSummon();
  // Says on standard error that the lock closed the data folder to other users, or could not.
  void TellFolderAccess(const InstanceLock& lock) const;

  int hand_over_wait_ = 10000;  // milliseconds
  CommandAction action_;
  // What a launcher gave this start to come forward with, read before Qt takes it.
  QByteArray activation_token_;
  QByteArray startup_id_;
  bool autostart_ = false;
  int tray_wait_ = 5000;  // milliseconds
  DisplayPlatformArguments arguments_;
  QApplication qt_;
  DataFolder folder_;
  MessageBoxes boxes_;
  std::unique_ptr<Desktop> desktop_;
  std::unique_ptr<InstanceLock> lock_;
  std::unique_ptr<InstanceServer> channel_;
  std::unique_ptr<UserSettings> settings_;
  std::unique_ptr<MainWindow> window_;
  Summoner* summon_ = nullptr;  // the main window's
  std::unique_ptr<AboutWindow> about_;
  std::unique_ptr<HelpViewer> help_;
  std::unique_ptr<BookFileWatcher> watcher_;
  std::unique_ptr<TrayIcon> tray_;
};
