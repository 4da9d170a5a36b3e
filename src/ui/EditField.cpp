#include "EditField.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

qsizetype CodePoints(const QString& text) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (!text[i].isLowSurrogate()) ++count;
  return count;
}

// The longest start of text of at most count code points that ends between two characters as
// the user sees them.
QString FirstCharacters(const QString& text, qsizetype count) {
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
  qsizetype kept = 0;
  for (qsizetype end = clusters.toNextBoundary(); end > 0; end = clusters.toNextBoundary()) {
    if (CodePoints(text.left(end)) > count) break;
    kept = end;
  }
  return text.left(kept);
}

}  // namespace

EditField::EditField(QWidget* parent) : QLineEdit(parent) {
  // textEdited comes before textChanged, so current_ still holds the text before the edit.
  connect(this, &QLineEdit::textChanged, this, [this] { current_ = this->text(); });
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { Fit(text); });
}

void EditField::SetMaxCharacters(int count) {
  max_characters_ = count;
  // A character takes one or two units of Qt's text; the exact count is Fit's.
  setMaxLength(2 * count);
}

void EditField::Fit(const QString& text) {
  static const QRegularExpression LineBreak(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
  const bool breaks = text.contains(LineBreak);
  const bool too_long = max_characters_ >= 0 && CodePoints(text) > max_characters_;
  if (!breaks && !too_long) return;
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
  QString outside = text.left(head) + text.right(tail);
  outside.remove(LineBreak);  // a line break that came some other way
  if (max_characters_ >= 0)
    inserted =
        FirstCharacters(inserted, std::max<qsizetype>(0, max_characters_ - CodePoints(outside)));
  setText(text.left(head).remove(LineBreak) + inserted + text.right(tail).remove(LineBreak));
  setCursorPosition(static_cast<int>(text.left(head).remove(LineBreak).size() + inserted.size()));
}
