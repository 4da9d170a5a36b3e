#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;
class UserSettings;

// The Options menu's items for reaching Snipcard from any program: "Shortcut…" (the dialog
// that sets the summoning key) and "Paste Into the Previous Program" (checked as the user
// settings have it), both written to the user settings at once.
class SummonOptions : public QObject {
  Q_OBJECT
 public:
  // Adds the items to menu; dialogs and boxes show over window. settings must outlive this.
  SummonOptions(QMenu* menu, QWidget* window, UserSettings& settings);

  // Opens the shortcut dialog; OK stores the key and emits shortcutChanged.
  void ChooseShortcut();
  // Tells that keys could not be had because another program holds them, and offers the
  // shortcut dialog: once a run, and once more after each key chosen in the dialog.
  void TellShortcutTaken(const QString& keys);

  QAction* ShortcutItem() const { return shortcut_item_; }
  QAction* PasteItem() const { return paste_item_; }

 Q_SIGNALS:
  // The user chose a new key (empty: none).
  void shortcutChanged(const QString& keys);

 private:
  QWidget* window_;
  UserSettings& settings_;
  QAction* shortcut_item_;
  QAction* paste_item_;
  bool told_taken_ = false;
};
