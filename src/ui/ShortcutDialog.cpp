#include "ShortcutDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// A key that every program sees in ordinary typing would be taken from all of them: a
// shortcut holds Ctrl, Alt or Super, or is a key that types nothing and means little
// elsewhere (F1 to F24, Pause). Shift alone never makes a key one: Shift+Insert is a paste.
bool FitsAsShortcut(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return true;
  return (key >= Qt::Key_F1 && key <= Qt::Key_F24) || key == Qt::Key_Pause;
}

bool IsModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
         key == Qt::Key_AltGr || key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R;
}

// A key field that takes one combination: the first key pressed with its modifiers ends the
// editing, and then calls chosen. (Left to itself the field waits a second for more keys of
// a sequence, and would take the Enter meant for OK as one of them.) Esc and Enter alone are
// the dialog's, Backspace and Delete alone clear the field, and a key that cannot be a
// shortcut leaves the field as it was and calls refused.
class OneKeyField : public QKeySequenceEdit {
 public:
  OneKeyField(const QKeySequence& keys, std::function<void()> chosen,
              std::function<void(bool)> refused, QWidget* parent)
      : QKeySequenceEdit(keys, parent),
        held_(keys),
        chosen_(std::move(chosen)),
        refused_(std::move(refused)) {}

  // Empties the field, as the Clear button does.
  void ClearKeys() {
    held_ = QKeySequence();
    clear();
    refused_(false);
  }

 protected:
  bool event(QEvent* event) override {
    // Esc and Enter alone go on to the dialog's buttons rather than becoming a shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Past QKeySequenceEdit, which would take the key for itself.
      if (DialogKey(*key)) return QWidget::event(event);  // NOLINT(bugprone-parent-virtual-call)
    }
    return QKeySequenceEdit::event(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (DialogKey(*event)) {
      event->ignore();
      return;
    }
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && Plain(*event)) {
      ClearKeys();
      return;
    }
    if (!IsModifier(key) && !FitsAsShortcut(key, event->modifiers())) {
      setKeySequence(held_);
      refused_(true);
      return;
    }
    QKeySequenceEdit::keyPressEvent(event);
    // A modifier pressed alone leaves the sequence empty.
    if (keySequence().isEmpty()) return;
    held_ = QKeySequence(keySequence()[0]);
    setKeySequence(held_);
    refused_(false);
    chosen_();
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    QKeySequenceEdit::keyReleaseEvent(event);
    // Modifiers pressed and let go alone choose nothing: the field shows what it held.
    if (keySequence().isEmpty() && !held_.isEmpty()) setKeySequence(held_);
  }

 private:
  static bool Plain(const QKeyEvent& event) {
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  }
  static bool DialogKey(const QKeyEvent& event) {
    const int key = event.key();
    return Plain(event) && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter);
  }

  QKeySequence held_;
  std::function<void()> chosen_;
  std::function<void(bool)> refused_;
};

}  // namespace

ShortcutDialog::ShortcutDialog(const QKeySequence& keys, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ShortcutDialog"));
  setWindowTitle(tr("Shortcut"));
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* note = new QLabel(this);
  note->setObjectName(QStringLiteral("ShortcutNote"));
  note->setWordWrap(true);
  // The key pressed, Enter confirms it.
  auto* field = new OneKeyField(
      keys, [buttons] { buttons->button(QDialogButtonBox::Ok)->setFocus(); },
      [note](bool refused) {
        note->setText(refused ? tr("That key is typed in other programs and cannot bring "
                                   "Snipcard forward. Hold Ctrl, Alt or Super with it, or "
                                   "choose one of F1 to F24 or Pause.")
                              : QString());
      },
      this);
  field_ = field;
  auto* label = new QLabel(
      tr("The key that brings Snipcard forward from any program. Press the new key with Ctrl, "
         "Alt or Super (F1 to F24 and Pause may go alone); Backspace clears the field and turns "
         "the shortcut off, Esc cancels."),
      this);
  label->setWordWrap(true);
  label->setBuddy(field_);
  layout->addWidget(label);
  field_->setObjectName(QStringLiteral("ShortcutField"));
  field_->setAccessibleName(tr("Shortcut"));
  layout->addWidget(field_);
  layout->addWidget(note);
  QPushButton* clear = buttons->addButton(tr("C&lear"), QDialogButtonBox::ResetRole);
  connect(clear, &QPushButton::clicked, this, [field] { field->ClearKeys(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The buttons were made first: the field still comes first, and has the focus at start.
  setTabOrder(field_, buttons);
  field_->setFocus();
  resize(360, sizeHint().height());
}

QKeySequence ShortcutDialog::Keys() const {
  const QKeySequence keys = field_->keySequence();
  return keys.isEmpty() ? QKeySequence() : QKeySequence(keys[0]);
}
