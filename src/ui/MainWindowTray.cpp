// The main window's side of the tray and of the login start: what the tray's menu asks of
// the window, closing into the tray, and the two Options items.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "MainWindow.h"
#include "platform/TextHelpers.h"
#include "platform/qt/BookText.h"

QString MainWindow::OfferEntry(int n) {
  QString text;
  guard_.Guarded([&] {
    if (n < 1 || n > book_.EntryCount()) return;
    view_.NotePick(n);
    const std::string body = Trim(book_.ReadBody(n));
    if (body.empty()) return;
    // The text as the contents field gives it to the clipboard on a pick: its line ends,
    // whichever the files hold, as line feeds.
    text = FromBookText(body);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
  });
  return text;
}

void MainWindow::SetTrayShown(bool shown) {
  tray_shown_ = shown;
  if (!shown && isHidden()) ShowFromTray();
}

void MainWindow::HideToTray() {
  // Hidden, the window may next end at a logout, where nobody answers: text not saved is
  // asked about now, as a close asks, and Cancel keeps the window.
  if (!SettleUnsavedText()) return;
  guard_.Guarded([this] { SavePreferences(); });
  hide();
}

void MainWindow::ShowFromTray() {
  showNormal();
  raise();
  activateWindow();
}

void MainWindow::FindFromTray() {
  ShowFromTray();
  FindEntry();
}

void MainWindow::Exit() {
  if (isHidden() && book_.HasUnsavedChanges()) ShowFromTray();
  controls_.ExitItem->trigger();
}

void MainWindow::BindTrayOptions() {
  const MainWindowControls& c = controls_;
  connect(c.OptionsMenu, &QMenu::aboutToShow, this, [this] { UpdateTrayOptions(); });
  connect(c.KeepInTrayItem, &QAction::triggered, this, [this](bool on) {
    // The value holds for this run even when the file could not take it.
    if (!settings_.SetKeepInTrayWhenClosed(on))
      view_.ShowMessage(ToBookText(QStringLiteral("Snipcard cannot write its settings to ") +
                                   settings_.Path() +
                                   QStringLiteral(". The setting holds until Snipcard ends.")));
  });
  connect(c.MergeItem, &QAction::triggered, this, [this](bool on) {
    book_.SetMergeOutsideChanges(on);
    if (!settings_.SetMergeOutsideChanges(on))
      view_.ShowMessage(ToBookText(QStringLiteral("Snipcard cannot write its settings to ") +
                                   settings_.Path() +
                                   QStringLiteral(". The setting holds until Snipcard ends.")));
  });
  connect(c.StartAtLoginItem, &QAction::triggered, this, [this](bool on) {
    const QString problem = on ? desktop_.Autostart().Enable() : desktop_.Autostart().Disable();
    if (!problem.isEmpty())
      view_.ShowMessage(
          ToBookText((on ? QStringLiteral("Snipcard cannot write its autostart entry ")
                         : QStringLiteral("Snipcard cannot remove its autostart entry ")) +
                     desktop_.Autostart().Path() + QStringLiteral(": ") + problem));
    UpdateTrayOptions();
  });
}

void MainWindow::UpdateTrayOptions() {
  // Another run, or the desktop's own startup settings, may have changed either since.
  settings_.Reread();
  controls_.KeepInTrayItem->setChecked(KeepsInTray());
  book_.SetMergeOutsideChanges(settings_.MergeOutsideChanges());
  controls_.MergeItem->setChecked(book_.MergesOutsideChanges());
  controls_.StartAtLoginItem->setChecked(desktop_.Autostart().Enabled());
}
