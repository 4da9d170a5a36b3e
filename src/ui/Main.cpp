#include <QApplication>
#include <QDir>
#include <QPointer>
#include <iostream>

#include "About.h"
#include "CommandLine.h"
#include "MainUnit.h"
#include "Version.h"
#include "platform/InstanceLock.h"
#include "platform/TextFile.h"
#include "platform/qt/AppStyle.h"
#include "platform/qt/Application.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/DisplayPlatform.h"
#include "platform/qt/Help.h"
#include "platform/qt/InstanceChannel.h"
#include "platform/qt/WindowOwner.h"
#include "prefs/Preferences.h"
#include "storage/EntryTextFile.h"

namespace {

// The desktop entry's name: docks and task switchers match the window with it (on Wayland
// it is the window's app id).
const QString DesktopFileName = QStringLiteral("local.snipcard.Snipcard");

// How long a second start waits for the running instance to answer.
constexpr int HandOverTimeout = 2000;  // milliseconds

constexpr const char* NotAnsweringText =
    "Snipcard is already running in this folder, but it does not answer. This start ends "
    "without changing any of its files.";

// Brings the running instance's window forward for a second start: restored when minimized,
// raised and activated; a box it shows stays in front of it.
void BringForward(QWidget* form) {
  if (form) {
    form->showNormal();
    form->raise();
    form->activateWindow();
  }
  if (QWidget* box = QApplication::activeModalWidget()) {
    box->raise();
    box->activateWindow();
  }
}

}  // namespace

int main(int argc, char** argv) {
  int answered = AnswerCommandLine(argc, argv, std::cout);
  if (answered >= 0) return answered;

  UseDisplayPlatform();
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(DesktopFileName);
  UseDesktopLook(app);
  SetHelpFile(BuiltInHelpFile);
  SetApplicationTitle("Snipcard");

  // One run per data folder, settled before any file of the folder is read: a second start
  // hands over to the running one and ends. A lock that cannot be had at all (a folder that
  // cannot be written) keeps no one out: such a folder's files cannot be replaced anyway.
  InstanceLock lock(DataFolder("."));
  const QString channel = InstanceChannelName(QDir::current().canonicalPath());
  if (lock.Result() == InstanceLock::Outcome::HeldElsewhere) {
    if (AskToShow(channel, HandOverTimeout)) return 0;
    ShowMessage(NotAnsweringText);
    return 1;
  }
  // With the folder to this run alone, what a killed run left half-written is stale.
  if (lock.Result() == InstanceLock::Outcome::Taken)
    RemoveStaleReplacements(DataFolder("."), {EntryTextFileName, PreferencesFileName});
  QPointer<TForm1> form;
  InstanceServer server(channel, [&form] { BringForward(form); });

  form = new TForm1;
  SetOwnerWindow(form);
  auto* about = new TFAbout(form->Edit1);
  form->SetAboutWindow(about);
  KeepAboveOwner(about);
  form->show();
  int code = app.exec();
  HelpCommand(HelpQuit, 0);
  SetOwnerWindow(nullptr);
  delete about;
  delete form;
  return code;
}
