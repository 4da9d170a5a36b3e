#include "DropDownList.h"

#include <QAbstractListModel>
#include <QAbstractProxyModel>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/Unicode.h"
#include "platform/qt/Screen.h"

namespace {

// How much of a body a match shows, in characters, around the typed text.
constexpr qsizetype ExcerptLength = 40;

// The part of body around the match of length characters at at, as one line: line breaks
// and runs of blanks become one space, and an ellipsis stands where body goes on.
QString Excerpt(const QString& body, qsizetype at, qsizetype length) {
  qsizetype start = std::max<qsizetype>(0, at - std::max<qsizetype>(0, ExcerptLength - length) / 2);
  qsizetype end = std::min(body.size(), start + ExcerptLength);
  start = std::max<qsizetype>(0, end - ExcerptLength);
  // Never half of a character that takes two.
  if (start > 0 && body.at(start).isLowSurrogate()) ++start;
  if (end < body.size() && body.at(end).isLowSurrogate()) --end;
  QString line = body.mid(start, end - start).simplified();
  if (start > 0) line.prepend(QChar(0x2026));
  if (end < body.size()) line.append(QChar(0x2026));
  return line;
}

// Finds a text whatever its case and marks (platform/Unicode.h: "muller" in "Müllerstraße",
// "strasse" in "Straße"), as the typed search and the command line's names do.
class FoldedSearch {
 public:
  explicit FoldedSearch(const QString& text) : folded_(FoldForSearch(text.toStdString())) {}

  // Where the text first starts in within, in within's characters; -1 when nowhere.
  qsizetype In(const QString& within) const {
    const std::string text = within.toStdString();
    const std::size_t at = FoldForSearch(text).find(folded_);
    if (at == std::string::npos) return -1;
    const std::size_t origin = OriginOfFolded(text, at);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(origin)).size();
  }

 private:
  std::string folded_;
};

// Shaping ten thousand texts takes longer than opening the list may; the widest is among the
// longest, so only the longest few are measured.
template <typename TextOf>
int WidestText(const QFontMetrics& metrics, qsizetype count, TextOf text_of) {
  constexpr qsizetype Measured = 64;
  std::vector<std::pair<qsizetype, qsizetype>> lengths;
  lengths.reserve(static_cast<std::size_t>(count));
  for (qsizetype i = 0; i < count; ++i) lengths.emplace_back(text_of(i).size(), i);
  auto last = lengths.begin() + std::min(Measured, count);
  std::partial_sort(lengths.begin(), last, lengths.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  int widest = 0;
  for (auto it = lengths.begin(); it != last; ++it)
    widest = std::max(widest, metrics.horizontalAdvance(text_of(it->second)));
  return widest;
}

// The matches are found before the completer sees the typed text: it is to show every row
// of its model as it stands, in order, with none highlighted.
class EveryRow : public QCompleter {
 public:
  using QCompleter::QCompleter;
  QStringList splitPath(const QString&) const override { return {QString()}; }
};

}  // namespace

// The edit field. A click that gives it the focus selects its text, so that typing replaces
// the shown title at once; a click into the focused field places the cursor.
class DropDownList::SearchField : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

  // The press that came with the focus went to the list beside the field.
  void ForgetFocusByMouse() { focused_by_mouse_ = false; }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    focused_by_mouse_ = event->reason() == Qt::MouseFocusReason;
  }
  void focusOutEvent(QFocusEvent* event) override {
    focused_by_mouse_ = false;
    QLineEdit::focusOutEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    select_on_release_ = focused_by_mouse_ && event->button() == Qt::LeftButton;
    focused_by_mouse_ = false;
    QLineEdit::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLineEdit::mouseReleaseEvent(event);
    // A drag across the text has made a selection of its own.
    if (select_on_release_ && !hasSelectedText()) selectAll();
    select_on_release_ = false;
  }

 private:
  bool focused_by_mouse_ = false;
  bool select_on_release_ = false;
};

// The rows of the popup: each shows a matching item (with a line of its body when only the
// body matched) and gives the item's text as what completes the field.
class DropDownList::MatchList : public QAbstractListModel {
 public:
  struct Match {
    int item;
    QString text;
    QString shown;
  };

  using QAbstractListModel::QAbstractListModel;

  void Reset(std::vector<Match> matches) {
    beginResetModel();
    matches_ = std::move(matches);
    endResetModel();
  }
  // The item that row stands for; -1 for a row there is not.
  int ItemAt(int row) const {
    return row >= 0 && row < rowCount() ? matches_[static_cast<std::size_t>(row)].item : -1;
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(matches_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Match& match = matches_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return match.shown;
    if (role == Qt::EditRole) return match.text;
    return {};
  }

 private:
  std::vector<Match> matches_;
};

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  field_ = new SearchField(this);
  found_ = new MatchList(this);
  matches_ = new EveryRow(found_, this);
  setLineEdit(field_);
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
  // A match stands for an item by its place, which other items arriving or leaving move.
  auto forget_matches = [this] {
    widest_ = -1;
    if (found_->rowCount() == 0) return;
    found_->Reset({});
    matches_->popup()->hide();
  };
  connect(model(), &QAbstractItemModel::rowsInserted, this, forget_matches);
  connect(model(), &QAbstractItemModel::rowsRemoved, this, forget_matches);
  connect(model(), &QAbstractItemModel::dataChanged, this, forget_width);
  connect(model(), &QAbstractItemModel::modelReset, this, forget_matches);
  // Emitted before the field asks the completer to show what matches the new text.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    typed_ = true;
    FindMatches(text);
  });

  matches_->setCompletionMode(QCompleter::PopupCompletion);
  matches_->setMaxVisibleItems(8);
  if (auto* rows = qobject_cast<QListView*>(matches_->popup())) rows->setUniformItemSizes(true);
  // As QComboBox::setCompleter does, but a choice is a pick of ours: the list's own handling
  // of it would announce it a second time.
  field_->setCompleter(matches_);
  matches_->setWidget(this);
  connect(matches_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          [this](const QModelIndex& index) {
            auto* shown = qobject_cast<QAbstractProxyModel*>(matches_->completionModel());
            if (shown) Pick(found_->ItemAt(shown->mapToSource(index).row()));
          });
  // Ahead of the completer's own filter, which closes the popup on an Enter that finds no
  // highlighted row.
  matches_->popup()->installEventFilter(this);
}

void DropDownList::Pick(int index) {
  if (index < 0 || index >= count()) return;
  typed_ = false;
  setCurrentIndex(index);
  setEditText(itemText(index));
  Q_EMIT picked(index);
}

QAbstractItemView* DropDownList::MatchPopup() const {
  return matches_->popup();
}

void DropDownList::SetBodySource(std::function<QString(int index)> body_of) {
  body_of_ = std::move(body_of);
}

void DropDownList::FindMatches(const QString& text) {
  std::vector<MatchList::Match> found;
  std::vector<MatchList::Match> by_body;
  if (!text.isEmpty()) {
    const FoldedSearch search(text);
    for (int i = 0; i < count(); ++i) {
      QString title = itemText(i);
      if (search.In(title) >= 0) {
        found.push_back({i, title, title});
      } else if (body_of_) {
        const QString body = body_of_(i);
        if (qsizetype at = search.In(body); at >= 0) {
          QString shown = title + QStringLiteral(" \u2014 ") + Excerpt(body, at, text.size());
          by_body.push_back({i, std::move(title), std::move(shown)});
        }
      }
    }
  }
  // In the list's font, wide enough for any item and any line of a body shown.
  QAbstractItemView* popup = matches_->popup();
  popup->setFont(font());
  int widest = WidestItem();
  if (!by_body.empty()) {
    widest = std::max(widest, WidestText(QFontMetrics(font()), std::ssize(by_body),
                                         [&](qsizetype i) -> const QString& {
                                           return by_body[static_cast<std::size_t>(i)].shown;
                                         }));
  }
  popup->setMinimumWidth(RowWidth(widest));
  found.insert(found.end(), std::make_move_iterator(by_body.begin()),
               std::make_move_iterator(by_body.end()));
  found_->Reset(std::move(found));
}

int DropDownList::WidestItem() const {
  if (widest_ < 0) {
    widest_ = WidestText(view()->fontMetrics(), count(),
                         [this](qsizetype i) { return itemText(static_cast<int>(i)); });
  }
  return widest_;
}

int DropDownList::RowWidth(int text_width) const {
  // The item's margins, the list's frame and its scroll bar.
  QStyle* style = view()->style();
  int room = 2 * style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view()) + 8 +
             2 * view()->frameWidth() + style->pixelMetric(QStyle::PM_ScrollBarExtent);
  return std::min(text_width + room, AvailableArea().width());
}

void DropDownList::showPopup() {
  QComboBox::showPopup();
  // The list opens as wide as the field; a longer title widens it rather than being cut,
  // leftwards where the screen ends.
  QWidget* container = view()->window();
  int width = RowWidth(WidestItem());
  if (!container || !container->isVisible() || width <= container->width()) return;
  QRect place = container->geometry();
  place.setWidth(width);
  place = FitIntoArea(place, AvailableArea());
  container->setGeometry(place);
}

bool DropDownList::eventFilter(QObject* watched, QEvent* event) {
  QAbstractItemView* popup = matches_->popup();
  if (watched == popup && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && popup->isVisible() &&
        !popup->currentIndex().isValid() && found_->rowCount() > 0) {
      popup->hide();
      Pick(found_->ItemAt(0));
      return true;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

void DropDownList::mousePressEvent(QMouseEvent* event) {
  field_->ForgetFocusByMouse();
  QComboBox::mousePressEvent(event);
}

void DropDownList::wheelEvent(QWheelEvent* event) {
  // Turning the wheel over the closed list while scrolling the window must pick nothing: a
  // pick replaces the clipboard. The opened list scrolls in its own window.
  event->ignore();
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
