#include "ShortcutDialog.h"

#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ShortcutDialog::ShortcutDialog(const QKeySequence& keys, QWidget* parent)
    : QDialog(parent), field_(new QKeySequenceEdit(keys, this)) {
  setObjectName(QStringLiteral("ShortcutDialog"));
  setWindowTitle(tr("Shortcut"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(
      tr("The key that brings Snipcard forward from any program. Press the new key with its "
         "modifiers; clear the field to turn the shortcut off."),
      this);
  label->setWordWrap(true);
  label->setBuddy(field_);
  layout->addWidget(label);
  field_->setObjectName(QStringLiteral("ShortcutField"));
  field_->setAccessibleName(tr("Shortcut"));
  // One combination is a shortcut; a second key pressed replaces the first.
  connect(field_, &QKeySequenceEdit::editingFinished, this, [this] {
    if (field_->keySequence().count() > 1)
      field_->setKeySequence(QKeySequence(field_->keySequence()[0]));
  });
  layout->addWidget(field_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* clear = buttons->addButton(tr("C&lear"), QDialogButtonBox::ResetRole);
  connect(clear, &QPushButton::clicked, field_, &QKeySequenceEdit::clear);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(360, sizeHint().height());
}

QKeySequence ShortcutDialog::Keys() const {
  const QKeySequence keys = field_->keySequence();
  return keys.isEmpty() ? QKeySequence() : QKeySequence(keys[0]);
}
