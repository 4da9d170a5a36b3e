#include "ShortcutDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// A key field that takes one combination: the first key pressed with its modifiers ends the
// editing, and then calls chosen. (Left to itself the field waits a second for more keys of
// a sequence, and would take the Enter meant for OK as one of them.)
class OneKeyField : public QKeySequenceEdit {
 public:
  OneKeyField(const QKeySequence& keys, std::function<void()> chosen, QWidget* parent)
      : QKeySequenceEdit(keys, parent), chosen_(std::move(chosen)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QKeySequenceEdit::keyPressEvent(event);
    // A modifier pressed alone leaves the sequence empty.
    if (keySequence().isEmpty()) return;
    setKeySequence(QKeySequence(keySequence()[0]));
    chosen_();
  }

 private:
  std::function<void()> chosen_;
};

}  // namespace

ShortcutDialog::ShortcutDialog(const QKeySequence& keys, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ShortcutDialog"));
  setWindowTitle(tr("Shortcut"));
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // The key pressed, Enter confirms it.
  field_ = new OneKeyField(
      keys, [buttons] { buttons->button(QDialogButtonBox::Ok)->setFocus(); }, this);
  auto* label = new QLabel(
      tr("The key that brings Snipcard forward from any program. Press the new key with its "
         "modifiers; clear the field to turn the shortcut off."),
      this);
  label->setWordWrap(true);
  label->setBuddy(field_);
  layout->addWidget(label);
  field_->setObjectName(QStringLiteral("ShortcutField"));
  field_->setAccessibleName(tr("Shortcut"));
  layout->addWidget(field_);
  QPushButton* clear = buttons->addButton(tr("C&lear"), QDialogButtonBox::ResetRole);
  connect(clear, &QPushButton::clicked, field_, &QKeySequenceEdit::clear);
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
