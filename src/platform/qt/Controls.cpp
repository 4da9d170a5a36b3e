#include "Controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

#include "Windows1252.h"

namespace {

// The character a key press types, as the book sees it; 0 when it types none.
char TypedCharacter(const QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return '\r';
  std::string typed = ToWindows1252(event->text());
  return typed.size() == 1 ? typed[0] : 0;
}

// Whether the control should handle the key after the handler has run.
bool PassKey(const KeyPressHandler& handler, const QKeyEvent* event) {
  char key = TypedCharacter(event);
  return key == 0 || !handler || handler(key);
}

// Qt marks line ends inside a document with its own separators; the book wants CR LF.
QString WithCrLf(QString text) {
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return text;
}

// CR LF, a lone CR and a lone LF all end a line in the field.
QString WithLineFeeds(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

void Activate(QWidget* widget) {
  if (!widget->window()->isActiveWindow()) widget->window()->activateWindow();
  widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace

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

std::string EditField::Text() const {
  return ToWindows1252(text());
}
void EditField::SetText(const std::string& text) {
  setText(FromWindows1252(text));
}
void EditField::SetFocus() {
  Activate(this);
}

void EditField::keyPressEvent(QKeyEvent* event) {
  if (PassKey(OnKeyPress, event)) QLineEdit::keyPressEvent(event);
}

MemoField::MemoField(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
}

std::string MemoField::Text() const {
  return ToWindows1252(WithCrLf(document()->toRawText()));
}

void MemoField::SetText(const std::string& text) {
  setPlainText(WithLineFeeds(FromWindows1252(text)));
}

void MemoField::SelectAll() {
  selectAll();
}

void MemoField::CopyToClipboard() {
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return;
  QString text = cursor.selectedText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  // A pick raises the list's click and then its change, and both show the entry: one input
  // event would offer the same text twice. A Wayland compositor refuses the second offer,
  // which carries the first one's input serial, and the first offer is gone with it: an
  // offer of exactly what the clipboard already holds from us is left out.
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard->ownsClipboard() && clipboard->text(QClipboard::Clipboard) == text) return;
  clipboard->setText(text, QClipboard::Clipboard);
}

void MemoField::Clear() {
  clear();
}

void MemoField::PasteFromClipboard() {
  insertPlainText(WithLineFeeds(QGuiApplication::clipboard()->text(QClipboard::Clipboard)));
}

void MemoField::SetFocus() {
  Activate(this);
}

void MemoField::keyPressEvent(QKeyEvent* event) {
  if (PassKey(OnKeyPress, event)) QPlainTextEdit::keyPressEvent(event);
}

CaptionPanel::CaptionPanel(QWidget* parent) : QLabel(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setAlignment(Qt::AlignCenter);
}

std::string CaptionPanel::Caption() const {
  return ToWindows1252(text());
}
void CaptionPanel::SetCaption(const std::string& caption) {
  setText(FromWindows1252(caption));
}

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // With duplicates allowed, Enter in the edit field does not pick a matching item.
  setDuplicatesEnabled(true);
  setCompleter(nullptr);
  setMaxVisibleItems(8);
  connect(this, &QComboBox::activated, this, [this] {
    typed_ = false;
    if (OnClick && !OnClick()) return;
    if (OnChange) OnChange();
  });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
    typed_ = true;
    if (OnChange) OnChange();
  });
}

void DropDownList::Clear() {
  clear();
  clearEditText();
  typed_ = false;
}

void DropDownList::AddItem(const std::string& item) {
  addItem(FromWindows1252(item));
}

int DropDownList::ItemIndex() const {
  return typed_ ? -1 : currentIndex();
}

void DropDownList::SetItemIndex(int index) {
  if (index == ItemIndex()) return;
  typed_ = false;
  bool inside = index >= 0 && index < count();
  setCurrentIndex(inside ? index : -1);
  // After typing, the edit field may hold other text while the index is unchanged.
  if (inside) setEditText(itemText(index));
}

std::string DropDownList::Text() const {
  return ToWindows1252(currentText());
}
std::string DropDownList::Item(int index) const {
  return ToWindows1252(itemText(index));
}
