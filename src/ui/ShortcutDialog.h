#pragma once

#include <QDialog>
#include <QKeySequence>

class QKeySequenceEdit;

// Options › Shortcut…: a field that takes the next key pressed with its modifiers, a button
// that clears it, OK and Cancel. An empty field means no shortcut.
class ShortcutDialog : public QDialog {
  Q_OBJECT
 public:
  // The dialog showing keys, over parent.
  ShortcutDialog(const QKeySequence& keys, QWidget* parent = nullptr);

  // The key the field holds now (one combination at most); empty when cleared.
  QKeySequence Keys() const;

 private:
  QKeySequenceEdit* field_;
};
