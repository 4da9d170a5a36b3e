#include "Windows1252.h"

#include <QKeyEvent>
#include <QTextBoundaryFinder>

namespace {

constexpr char16_t Upper[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr char16_t EndOfFileMark = 26;

// The byte for c, or -1 when the code page has none.
int ByteFor(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (Upper[i] == c) return 0x80 + i;
  return -1;
}

bool EveryUnitHasAByte(const QString& text) {
  for (QChar c : text)
    if (ByteFor(c.unicode()) < 0) return false;
  return true;
}

// Appends the bytes of text to bytes, one "?" for each character as the user sees it that
// the code page cannot hold; returns how many there were.
int Convert(const QString& text, std::string* bytes) {
  // No two characters of the code page compose into one: text that is all code-page
  // characters is what it is, unit by unit.
  if (EveryUnitHasAByte(text)) {
    if (bytes) {
      for (QChar c : text)
        if (c.unicode() != EndOfFileMark) *bytes += static_cast<char>(ByteFor(c.unicode()));
    }
    return 0;
  }
  const QString composed = text.normalized(QString::NormalizationForm_C);
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, composed);
  int unstorable = 0;
  qsizetype start = 0;
  while (start < composed.size()) {
    qsizetype end = clusters.toNextBoundary();
    if (end <= start) end = composed.size();
    std::string held;
    bool storable = true;
    for (qsizetype i = start; i < end && storable; ++i) {
      char16_t c = composed[i].unicode();
      int byte = ByteFor(c);
      if (byte < 0)
        storable = false;
      else if (c != EndOfFileMark)
        held += static_cast<char>(byte);
    }
    if (!storable) ++unstorable;
    if (bytes) {
      if (storable)
        *bytes += held;
      else
        *bytes += '?';
    }
    start = end;
  }
  return unstorable;
}

}  // namespace

QString FromWindows1252(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char byte : bytes) {
    unsigned char b = static_cast<unsigned char>(byte);
    if (b == EndOfFileMark) continue;
    text += QChar(b >= 0x80 && b < 0xA0 ? Upper[b - 0x80] : char16_t(b));
  }
  return text;
}

std::string ToWindows1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  Convert(text, &bytes);
  return bytes;
}

int UnstorableCharacters(const QString& text) {
  return Convert(text, nullptr);
}

char TypedCharacter(const QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return '\r';
  std::string typed = ToWindows1252(event->text());
  return typed.size() == 1 ? typed[0] : '\0';
}
