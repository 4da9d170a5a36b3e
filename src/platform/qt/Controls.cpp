#include "Controls.h"

#include <vector>

#include <QAbstractProxyModel>
#include <QClipboard>
#include <QCompleter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "Screen.h"
#include "Windows1252.h"

char TypedCharacter(const QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return '\r';
  std::string typed = ToWindows1252(event->text());
  return typed.size() == 1 ? typed[0] : 0;
}

namespace {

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

}  // namespace

void FocusAndActivate(QWidget* widget) {
  if (!widget->window()->isActiveWindow()) widget->window()->activateWindow();
  widget->setFocus(Qt::OtherFocusReason);
}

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

MemoField::MemoField(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
}

std::string MemoField::Windows1252Text() const {
  return ToWindows1252(WithCrLf(document()->toRawText()));
}

std::string MemoField::AsWindows1252Text(const QString& text) {
  return ToWindows1252(WithCrLf(WithLineFeeds(text)));
}

void MemoField::SetWindows1252Text(const std::string& text) {
  int at = hasFocus() ? textCursor().position() : 0;
  setPlainText(WithLineFeeds(FromWindows1252(text)));
  if (at > 0) {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.setPosition(std::min(at, cursor.position()));
    setTextCursor(cursor);
  }
}

int MemoField::UnstorableCharacters() const {
  return ::UnstorableCharacters(WithCrLf(document()->toRawText()));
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

CaptionPanel::CaptionPanel(QWidget* parent) : QLabel(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setAlignment(Qt::AlignCenter);
}

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // With duplicates allowed, Enter in the edit field does not pick a matching item.
  setDuplicatesEnabled(true);
  setCompleter(nullptr);
  setMaxVisibleItems(8);
  // Every item is one line of the same height, so a long list opens without measuring each.
  if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
  connect(this, &QComboBox::activated, this, [this](int index) { Pick(index); });
  // A list of thousands of titles is measured again only when its items change.
  auto forget_width = [this] { widest_ = -1; };
  connect(model(), &QAbstractItemModel::rowsInserted, this, forget_width);
  connect(model(), &QAbstractItemModel::rowsRemoved, this, forget_width);
  connect(model(), &QAbstractItemModel::dataChanged, this, forget_width);
  connect(model(), &QAbstractItemModel::modelReset, this, forget_width);
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
    typed_ = true;
    // Before the popup of matches is placed for this text: in the list's font, wide enough
    // for any of them.
    matches_->popup()->setFont(font());
    matches_->popup()->setMinimumWidth(FullItemWidth());
    Q_EMIT changed();
  });

  matches_ = new QCompleter(model(), this);
  matches_->setCompletionMode(QCompleter::PopupCompletion);
  matches_->setFilterMode(Qt::MatchContains);
  matches_->setCaseSensitivity(Qt::CaseInsensitive);
  matches_->setModelSorting(QCompleter::UnsortedModel);
  matches_->setMaxVisibleItems(8);
  // As QComboBox::setCompleter does, but a choice is a pick of ours: the list's own handling
  // of it would announce it a second time.
  lineEdit()->setCompleter(matches_);
  matches_->setWidget(this);
  connect(matches_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          [this](const QModelIndex& index) {
            auto* shown = qobject_cast<QAbstractProxyModel*>(matches_->completionModel());
            if (shown) Pick(shown->mapToSource(index).row());
          });
}

void DropDownList::Pick(int index) {
  if (index < 0 || index >= count()) return;
  typed_ = false;
  setCurrentIndex(index);
  setEditText(itemText(index));
  Q_EMIT clicked();
  Q_EMIT changed();
}

QAbstractItemView* DropDownList::MatchPopup() const {
  return matches_->popup();
}

int DropDownList::FullItemWidth() const {
  if (widest_ < 0) {
    // Shaping ten thousand titles takes longer than opening the list may; the widest is
    // among the longest, so only the longest few are measured.
    constexpr int Measured = 64;
    std::vector<std::pair<qsizetype, int>> lengths;
    lengths.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i) lengths.emplace_back(itemText(i).size(), i);
    auto last = lengths.begin() + std::min<std::ptrdiff_t>(Measured, count());
    std::partial_sort(lengths.begin(), last, lengths.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    const QFontMetrics metrics = view()->fontMetrics();
    widest_ = 0;
    for (auto it = lengths.begin(); it != last; ++it)
      widest_ = std::max(widest_, metrics.horizontalAdvance(itemText(it->second)));
  }
  int widest = widest_;
  // The item's margins, the list's frame and its scroll bar.
  QStyle* style = view()->style();
  int room = 2 * style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view()) + 8 +
             2 * view()->frameWidth() + style->pixelMetric(QStyle::PM_ScrollBarExtent);
  return std::min(widest + room, AvailableArea().width());
}

void DropDownList::showPopup() {
  QComboBox::showPopup();
  // The list opens as wide as the field; a longer title widens it rather than being cut,
  // leftwards where the screen ends.
  QWidget* container = view()->window();
  int width = FullItemWidth();
  if (!container || !container->isVisible() || width <= container->width()) return;
  QRect place = container->geometry();
  place.setWidth(width);
  place = FitIntoArea(place, AvailableArea());
  container->setGeometry(place);
}

void DropDownList::SetItems(const QStringList& items) {
  clear();
  addItems(items);
  // Filling an empty list selects its first item; a refill starts with none selected.
  setCurrentIndex(-1);
  clearEditText();
  typed_ = false;
}

void DropDownList::RenameItem(int index, const QString& item) {
  setItemText(index, item);
  if (!typed_ && index == currentIndex()) setEditText(item);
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
