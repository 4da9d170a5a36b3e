#include "SummonOptions.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "ShortcutDialog.h"
#include "UserSettings.h"

SummonOptions::SummonOptions(QMenu* menu, QWidget* window, UserSettings& settings)
    : QObject(window), window_(window), settings_(settings) {
  menu->addSeparator();
  shortcut_item_ = menu->addAction(tr("&Shortcut…"));
  shortcut_item_->setObjectName(QStringLiteral("Shortcut1"));
  paste_item_ = menu->addAction(tr("&Paste Into the Previous Program"));
  paste_item_->setObjectName(QStringLiteral("PasteIntoPreviousProgram1"));
  paste_item_->setCheckable(true);
  paste_item_->setChecked(settings_.PasteIntoPreviousProgram());
  connect(shortcut_item_, &QAction::triggered, this, [this] { ChooseShortcut(); });
  connect(paste_item_, &QAction::toggled, this,
          [this](bool on) { settings_.SetPasteIntoPreviousProgram(on); });
}

void SummonOptions::ChooseShortcut() {
  ShortcutDialog dialog(QKeySequence(settings_.Shortcut(), QKeySequence::PortableText), window_);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString keys = dialog.Keys().toString(QKeySequence::PortableText);
  settings_.SetShortcut(keys);
  // A key the user has just chosen is told about when it is taken too.
  told_taken_ = false;
  Q_EMIT shortcutChanged(keys);
}

void SummonOptions::TellShortcutTaken(const QString& keys) {
  if (told_taken_) return;
  told_taken_ = true;
  QMessageBox box(
      QMessageBox::Information, QStringLiteral("Snipcard"),
      tr("The shortcut %1 is taken by another program, so it does not bring "
         "Snipcard forward. Choose another key in Options › Shortcut…")
          .arg(QKeySequence(keys, QKeySequence::PortableText).toString(QKeySequence::NativeText)),
      QMessageBox::NoButton, window_);
  box.setObjectName(QStringLiteral("ShortcutTakenBox"));
  QPushButton* choose = box.addButton(tr("&Choose Another Key…"), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Close);
  box.setDefaultButton(choose);
  box.exec();
  if (box.clickedButton() == choose) ChooseShortcut();
}
