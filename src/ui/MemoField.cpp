/*
 * Converts text between the field and the book: the field holds line feeds, and the book holds
 * UTF-8 with CR LF line ends. SetBookText either replaces the text while keeping the cursor where
 * it was, or, when the new text matches the current text once both are trimmed, calls ShowAsStored
 * to turn the unstorable characters into "?" in place. insertFromMimeData cuts long insertions and
 * reports the cut with insertionCut.
 */
#include "MemoField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "book/EntryBook.h"
#include "platform/TextHelpers.h"
#include "platform/qt/BookText.h"

namespace {

// Qt marks line ends inside a document with its own separators; the book wants CR LF.
QString WithCrLf(QString text) {
  // Qt's separators are turned into line feeds before the CR LF step, so every line end goes
  // through that one replace.
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return text;
}

// CR LF, a lone CR and a lone LF all end a line in the field.
QString WithLineFeeds(QString text) {
  // CR LF has to become LF first; otherwise "a\r\nb" would end up as "a\n\nb", with an empty line
  // added.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

}  // namespace

MemoField::MemoField(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
}

std::string MemoField::BookText() const {
  return ToBookText(WithCrLf(document()->toRawText()));
}

std::string MemoField::AsBookText(const QString& text) {
  return ToBookText(WithCrLf(WithLineFeeds(text)));
}

std::string MemoField::AsPastedText(const QString& text) {
  return WithCrLf(WithLineFeeds(text)).toStdString();
}

void MemoField::SetBookText(const std::string& text) {
  // When the text matches once trimmed, only the marking of unstorable characters changes, so the
  // typing, cursor and scrolling are kept.
  if (Trim(BookText()) == Trim(text)) {
    ShowAsStored();
    return;
  }
  int at = hasFocus() ? textCursor().position() : 0;
  setPlainText(WithLineFeeds(FromBookText(text)));
  // The old position is clamped to the new end: a cursor at 50 in a new text of 20 characters goes
  // to 20.
  if (at > 0) {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.setPosition(std::min(at, cursor.position()));
    setTextCursor(cursor);
  }
}

void MemoField::ShowAsStored() {
  const QString shown = document()->toRawText();
  const QString stored = AsStored(shown);
  if (stored == shown) return;
  // A save while the user types, a question open or not, leaves the typing where it was.
  const QTextCursor before = textCursor();
  const int scrolled = verticalScrollBar()->value();
  QTextCursor edit(document());
  edit.beginEditBlock();
  // Each position where the two texts differ gets a "?"; the single edit block makes the change
  // one undo step.
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (shown.at(i) == stored.at(i)) continue;
    edit.setPosition(static_cast<int>(i));
    edit.setPosition(static_cast<int>(i) + 1, QTextCursor::KeepAnchor);
    edit.insertText(QStringLiteral("?"));
  }
  edit.endEditBlock();
  QTextCursor after(document());
  // Setting the anchor before the position restores the selection with its original direction.
  after.setPosition(before.anchor());
  after.setPosition(before.position(), QTextCursor::KeepAnchor);
  setTextCursor(after);
  verticalScrollBar()->setValue(scrolled);
}

int MemoField::UnstorableCharacters() const {
  return ::UnstorableCharacters(WithCrLf(document()->toRawText()));
}

QString MemoField::CopyToClipboard() {
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return {};
  QString text = cursor.selectedText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
  return text;
}

void MemoField::insertFromMimeData(const QMimeData* source) {
  constexpr auto Kept = static_cast<qsizetype>(ShownPasteLength);
  // Missing, non-text or short enough sources go to the base class unchanged.
  if (!source || !source->hasText() || source->text().size() <= Kept) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  QString text = source->text();
  // A cut between the halves of a surrogate pair would leave half a character behind.
  qsizetype kept = text.at(Kept - 1).isHighSurrogate() ? Kept - 1 : Kept;
  text.truncate(kept);
  textCursor().insertText(text);
  ensureCursorVisible();
  Q_EMIT insertionCut(static_cast<int>(kept));
}
