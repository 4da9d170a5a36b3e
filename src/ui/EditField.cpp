#include "EditField.h"

#include <QRegularExpression>

EditField::EditField(QWidget* parent) : QLineEdit(parent) {
  // textEdited comes before textChanged, so current_ still holds the text before the edit.
  connect(this, &QLineEdit::textChanged, this, [this] { current_ = this->text(); });
  connect(this, &QLineEdit::textEdited, this,
          [this](const QString& text) { CutPastedLineBreaks(text); });
}

void EditField::CutPastedLineBreaks(const QString& text) {
  static const QRegularExpression LineBreak(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
  if (!text.contains(LineBreak)) return;
  // What was inserted lies between the part before and the part after that stayed.
  const QString before = current_;
  qsizetype head = 0;
  while (head < text.size() && head < before.size() && text[head] == before[head]) ++head;
  qsizetype tail = 0;
  while (tail < text.size() - head && tail < before.size() - head &&
         text[text.size() - 1 - tail] == before[before.size() - 1 - tail])
    ++tail;
  QString inserted = text.mid(head, text.size() - head - tail);
  qsizetype cut = inserted.indexOf(LineBreak);
  if (cut >= 0) inserted.truncate(cut);
  QString kept = text.left(head) + inserted + text.right(tail);
  kept.remove(LineBreak);  // a line break that came some other way
  setText(kept);
  setCursorPosition(static_cast<int>(head + inserted.size()));
}
