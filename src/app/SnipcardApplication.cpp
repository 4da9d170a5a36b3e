#include "SnipcardApplication.h"

#include <QFileInfo>
#include <QIcon>
#include <iostream>

#include "InstanceChannel.h"
#include "TerminationSignals.h"
#include "platform/TextFile.h"
#include "platform/qt/DesktopLook.h"
#include "platform/qt/WindowOwner.h"
#include "prefs/Preferences.h"
#include "storage/EntryTextFile.h"
#include "ui/AboutWindow.h"
#include "ui/HelpViewer.h"
#include "ui/MainWindow.h"

namespace {

// The desktop entry's name: docks and task switchers match the window with it (on Wayland
// it is the window's app id).
const QString DesktopFileName = QStringLiteral("local.snipcard.Snipcard");
const QString ApplicationIcon = QStringLiteral(":/icons/hicolor/256x256/snipcard.png");

// How long a second start waits for the running instance to answer.
constexpr int HandOverTimeout = 2000;  // milliseconds

constexpr const char* NotAnsweringText =
    "Snipcard is already running in this folder, but it does not answer. This start ends "
    "without changing any of its files.";

}  // namespace

SnipcardApplication::SnipcardApplication(int argc, char** argv, const std::string& folder)
    : arguments_(argc, argv), qt_(arguments_.Count(), arguments_.Values()), folder_(folder) {
  QGuiApplication::setDesktopFileName(DesktopFileName);
  UseDesktopLook(qt_);
  QApplication::setWindowIcon(QIcon(ApplicationIcon));
}

// The windows go first, the channel and the lock after them, Qt's application object last.
SnipcardApplication::~SnipcardApplication() = default;

std::optional<int> SnipcardApplication::Start() {
  const QString folder = QString::fromStdString(folder_.Path());
  if (!QFileInfo(folder).isDir()) {
    std::cerr << "snipcard: the data folder " << folder_.Path() << " is not there\n";
    return 1;
  }
  const QString channel = InstanceChannelName(QFileInfo(folder).canonicalFilePath());

  // One run per data folder, settled before any file of the folder is read: a second start
  // hands over to the running one and ends. A lock that cannot be had at all (a folder that
  // cannot be written) keeps no one out: such a folder's files cannot be replaced anyway.
  lock_ = std::make_unique<InstanceLock>(folder_);
  if (lock_->Result() == InstanceLock::Outcome::HeldElsewhere) {
    if (AskToShow(channel, HandOverTimeout)) return 0;
    boxes_.ShowMessage(nullptr, NotAnsweringText);
    return 1;
  }
  // With the folder to this run alone, what a killed run left half-written is stale.
  if (lock_->Result() == InstanceLock::Outcome::Taken)
    RemoveStaleReplacements(folder_, {EntryTextFileName, PreferencesFileName});
  channel_ = std::make_unique<InstanceServer>(channel, [this] { BringForward(); });

  window_ = std::make_unique<MainWindow>(folder_, boxes_);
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
  window_->show();
  return std::nullopt;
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
