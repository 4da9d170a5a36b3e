/*
 * Moves text between the book's UTF-8 and Qt strings, turning each UTF-16 unit the book cannot
 * store into "?" one for one, so lengths and positions match. It also reduces a key press to the
 * byte the book sees.
 */
#include "BookText.h"

#include <QKeyEvent>

namespace {

// True for C0 controls other than tab, CR and LF, and for DEL with the C1 range 0x7F–0x9F: U+0085
// gives true, U+00A0 false.
bool Unstorable(QChar c) {
  const char16_t u = c.unicode();
  return (u < 0x20 && u != '\t' && u != '\r' && u != '\n') || (u >= 0x7F && u < 0xA0);
}

}  // namespace

QString FromBookText(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToBookText(const QString& text) {
  QString kept = text;
  for (QChar& c : kept)
    if (Unstorable(c)) c = u'?';
  return kept.toUtf8().toStdString();
}

QString AsStored(const QString& text) {
  QString kept = text;
  for (QChar& c : kept)
    if (Unstorable(c)) c = u'?';
  return kept;
}

int UnstorableCharacters(const QString& text) {
  int count = 0;
  for (QChar c : text) count += Unstorable(c);
  return count;
}

char TypedCharacter(const QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return '\r';
  const QString typed = event->text();
  return typed.size() == 1 && typed[0].unicode() >= 0x20 && typed[0].unicode() < 0x7F
             ? static_cast<char>(typed[0].unicode())
             : '\0';
}
