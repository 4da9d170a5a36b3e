#include "DropDownList.h"

#include <QAbstractListModel>
#include <QAbstractProxyModel>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStringListModel>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "BoldPartDelegate.h"
#include "platform/Unicode.h"
#include "platform/qt/Screen.h"

namespace {

// How much of a body a match shows, in characters, around the typed text.
constexpr qsizetype ExcerptLength = 40;

// A row's text and the part of it that matched, in characters.
struct MatchedText {
  QString text;
  qsizetype bold_start = 0, bold_length = 0;
};

// The part of body around the match of length characters at at, as one line: line breaks
// and runs of blanks become one space, and an ellipsis stands where body goes on. The match
// keeps its place in the line, blanks inside it joined as elsewhere.
MatchedText Excerpt(const QString& body, qsizetype at, qsizetype length) {
  qsizetype start = std::max<qsizetype>(0, at - std::max<qsizetype>(0, ExcerptLength - length) / 2);
  qsizetype end = std::min(body.size(), start + ExcerptLength);
  start = std::max<qsizetype>(0, end - ExcerptLength);
  // Never half of a character that takes two.
  if (start > 0 && body.at(start).isLowSurrogate()) ++start;
  if (end < body.size() && body.at(end).isLowSurrogate()) --end;
  MatchedText line;
  if (start > 0) line.text.append(QChar(0x2026));
  // As QString::simplified, the match followed through it.
  bool begun = false, blank = false;
  qsizetype bold_end = -1;
  for (qsizetype i = start; i < end; ++i) {
    if (body.at(i).isSpace()) {
      blank = begun;
      continue;
    }
    if (blank) line.text.append(u' ');
    blank = false;
    begun = true;
    if (i >= at && i < at + length) {
      if (bold_end < 0) line.bold_start = line.text.size();
      bold_end = line.text.size() + 1;
    }
    line.text.append(body.at(i));
  }
  line.bold_length = bold_end < 0 ? 0 : bold_end - line.bold_start;
  if (end < body.size()) line.text.append(QChar(0x2026));
  return line;
}

// The characters of within (as QString counts them) that bytes [folded_at, folded_at +
// folded_length) of its folded form (FoldForSearch) come from, as start and length.
std::pair<qsizetype, qsizetype> OriginOfFoldedRange(const QString& within, std::size_t folded_at,
                                                    std::size_t folded_length) {
  const std::string text = within.toStdString();
  const auto [first, end] =
      OriginOfFolded(text, folded_at, std::max<std::size_t>(folded_length, 1));
  auto characters = [&](std::size_t bytes) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(bytes)).size();
  };
  const qsizetype start = characters(first);
  return {start, characters(end) - start};
}

// How many of the body matches are measured for the popup's width: their lines are at most
// a title and ExcerptLength characters wide, and a search that finds thousands of bodies is
// to show its first rows at once.
constexpr std::size_t MeasuredBodyMatches = 256;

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
// Esc takes back what was typed.
class DropDownList::SearchField : public QLineEdit {
 public:
  explicit SearchField(DropDownList* list) : QLineEdit(list), list_(list) {}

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
  void keyPressEvent(QKeyEvent* event) override {
    // An Esc with nothing to take back goes on to the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        list_->DropTyped()) {
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }

 private:
  DropDownList* list_;
  bool focused_by_mouse_ = false;
  bool select_on_release_ = false;
};

// The rows of the popup: each shows a matching item (with a line of its body when only the
// body matched), its matched part in bold, and gives the item's text as what completes the
// field. With nothing matching, one row says so and stands for no item.
class DropDownList::MatchList : public QAbstractListModel {
 public:
  struct Match {
    // -1 for the row that says nothing matched.
    int item;
    // The item's text; for the row that says nothing matched, the typed text.
    QString text;
    // Where the typed text starts in the folded form of the title or, by_body, of the body.
    std::size_t at = 0;
    bool by_body = false;
    // The row as shown, made when first asked for.
    mutable MatchedText shown = {};
    mutable bool made = false;
  };

  // shown_of makes the row shown for a match.
  explicit MatchList(std::function<MatchedText(const Match&)> shown_of, QObject* parent)
      : QAbstractListModel(parent), shown_of_(std::move(shown_of)) {}

  void Reset(std::vector<Match> matches) {
    beginResetModel();
    matches_ = std::move(matches);
    endResetModel();
  }
  // The item that row stands for; -1 for a row there is not or the one that says nothing
  // matched.
  int ItemAt(int row) const {
    return row >= 0 && row < rowCount() ? matches_[static_cast<std::size_t>(row)].item : -1;
  }
  // Whether the one row says that nothing matched.
  bool NothingFound() const { return matches_.size() == 1 && matches_.front().item < 0; }
  // The text row shows and its part in bold.
  const MatchedText& Shown(const Match& match) const {
    if (!match.made) {
      match.shown = shown_of_(match);
      match.made = true;
    }
    return match.shown;
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(matches_.size());
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (ItemAt(index.row()) < 0) return Qt::NoItemFlags;
    return QAbstractListModel::flags(index);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Match& match = matches_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return Shown(match).text;
    if (role == Qt::EditRole) return match.text;
    if (role == MatchedRole) {
      const MatchedText& shown = Shown(match);
      if (shown.bold_length == 0) return {};
      return QVariantList{shown.bold_start, shown.bold_length};
    }
    return {};
  }

 private:
  std::function<MatchedText(const Match&)> shown_of_;
  std::vector<Match> matches_;
};

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  // The titles as one list of strings, handed over whole: no item object per title.
  items_ = new QStringListModel(this);
  setModel(items_);
  field_ = new SearchField(this);
  found_ = new MatchList(
      [this](const MatchList::Match& match) {
        if (!match.by_body) {
          MatchedText row{match.text};
          std::tie(row.bold_start, row.bold_length) =
              OriginOfFoldedRange(match.text, match.at, typed_folded_length_);
          return row;
        }
        // The title and the line of the body around the match.
        const QString body = body_of_ ? body_of_(match.item) : QString();
        const auto [at, length] = OriginOfFoldedRange(body, match.at, typed_folded_length_);
        MatchedText row = Excerpt(body, at, length);
        const QString before = match.text + QStringLiteral(" \u2014 ");
        row.text.prepend(before);
        row.bold_start += before.size();
        return row;
      },
      this);
  matches_ = new EveryRow(found_, this);
  setLineEdit(field_);
  setInsertPolicy(QComboBox::NoInsert);
  // With duplicates allowed, Enter in the edit field does not pick a matching item.
  setDuplicatesEnabled(true);
  setCompleter(nullptr);
  setMaxVisibleItems(8);
  // The list has its place and size: measuring every title for a size it never takes would
  // make a start with a large book shape them all.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Every item is one line of the same height, so a long list opens without measuring each.
  if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
  connect(this, &QComboBox::activated, this, [this](int index) { Pick(index); });
  // A list of thousands of titles is measured again only when its items change.
  // A match stands for an item by its place, which other items arriving or leaving move.
  auto forget_matches = [this] {
    widest_ = -1;
    if (found_->rowCount() == 0) return;
    found_->Reset({});
    matches_->popup()->hide();
  };
  // The folded texts follow the items one by one: a command costs the search one item.
  // Before the first search there are none to follow.
  connect(items_, &QAbstractItemModel::rowsInserted, this,
          [this, forget_matches](const QModelIndex&, int first, int last) {
            const auto added = static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1;
            if (!folded_.empty()) folded_.insert(folded_.begin() + first, added, Folded());
            forget_matches();
          });
  connect(items_, &QAbstractItemModel::rowsRemoved, this,
          [this, forget_matches](const QModelIndex&, int first, int last) {
            if (!folded_.empty())
              folded_.erase(folded_.begin() + first, folded_.begin() + last + 1);
            forget_matches();
          });
  connect(items_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& top, const QModelIndex& bottom) {
            widest_ = -1;
            for (int row = top.row(); row <= bottom.row(); ++row) ForgetFolded(row);
          });
  connect(items_, &QAbstractItemModel::modelReset, this, [this, forget_matches] {
    folded_.clear();
    forget_matches();
  });
  // Emitted before the field asks the completer to show what matches the new text.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    typed_ = true;
    FindMatches(text);
  });

  matches_->setCompletionMode(QCompleter::PopupCompletion);
  matches_->setMaxVisibleItems(8);
  if (auto* rows = qobject_cast<QListView*>(matches_->popup())) rows->setUniformItemSizes(true);
  matches_->popup()->setItemDelegate(new BoldPartDelegate(MatchedRole, matches_->popup()));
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
  // highlighted row, and on Esc.
  matches_->popup()->installEventFilter(this);
  matches_->popup()->viewport()->installEventFilter(this);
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
  for (Folded& folded : folded_) {
    folded.body.clear();
    folded.body_known = false;
  }
}

void DropDownList::ForgetFolded(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= folded_.size()) return;
  folded_[static_cast<std::size_t>(index)] = Folded();
}

void DropDownList::FindMatches(const QString& text) {
  std::vector<MatchList::Match> found;
  std::vector<MatchList::Match> by_body;
  const std::string typed = FoldForSearch(text.toStdString());
  typed_folded_length_ = typed.size();
  if (!text.isEmpty()) {
    // Each item's title and body are folded once, and kept until that item changes.
    folded_.resize(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i) {
      Folded& folded = folded_[static_cast<std::size_t>(i)];
      if (!folded.title_known) {
        folded.title = FoldForSearch(itemText(i).toStdString());
        folded.title_known = true;
      }
      if (std::size_t at = folded.title.find(typed); at != std::string::npos) {
        found.push_back({i, itemText(i), at});
      } else if (body_of_) {
        if (!folded.body_known) {
          folded.body = FoldForSearch(body_of_(i).toStdString());
          folded.body_known = true;
        }
        if (std::size_t at = folded.body.find(typed); at != std::string::npos)
          by_body.push_back({i, itemText(i), at, true});
      }
    }
  }
  // In the list's font, wide enough for any item and any line of a body shown.
  QAbstractItemView* popup = matches_->popup();
  popup->setFont(font());
  const QFontMetrics metrics(font());
  int widest = WidestItem();
  if (!by_body.empty()) {
    const auto measured = static_cast<qsizetype>(std::min(by_body.size(), MeasuredBodyMatches));
    widest = std::max(widest, WidestText(metrics, measured, [&](qsizetype i) -> const QString& {
                        return found_->Shown(by_body[static_cast<std::size_t>(i)]).text;
                      }));
  }
  found.insert(found.end(), std::make_move_iterator(by_body.begin()),
               std::make_move_iterator(by_body.end()));
  if (found.empty() && !text.isEmpty()) {
    MatchList::Match nothing{-1, text};
    nothing.shown.text = QString::fromUtf8("No entry contains \u201c%1\u201d").arg(text);
    nothing.made = true;
    widest = std::max(widest, metrics.horizontalAdvance(nothing.shown.text));
    found.push_back(std::move(nothing));
  }
  // The matched part is painted in bold, about as wide as the typed text is in bold.
  QFont bold = font();
  bold.setBold(true);
  widest +=
      std::max(0, QFontMetrics(bold).horizontalAdvance(text) - metrics.horizontalAdvance(text));
  popup->setMinimumWidth(RowWidth(widest));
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
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape && popup->isVisible()) {
      DropTyped();
      return true;
    }
    // The row that says nothing matched is no item to go to or choose.
    if (found_->NothingFound() && (enter || key == Qt::Key_Up || key == Qt::Key_Down ||
                                   key == Qt::Key_PageUp || key == Qt::Key_PageDown))
      return true;
    if (enter && popup->isVisible() && !popup->currentIndex().isValid() && found_->rowCount() > 0) {
      popup->hide();
      Pick(found_->ItemAt(0));
      return true;
    }
  }
  if (watched == popup->viewport() && found_->NothingFound()) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick)
      return true;
  }
  return QComboBox::eventFilter(watched, event);
}

bool DropDownList::DropTyped() {
  QAbstractItemView* popup = matches_->popup();
  if (!typed_ && !popup->isVisible()) return false;
  popup->hide();
  typed_ = false;
  const int index = currentIndex();
  setEditText(index >= 0 ? itemText(index) : QString());
  field_->selectAll();
  return true;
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
  items_->setStringList(items);
  // Filling an empty list selects its first item; a refill starts with none selected.
  setCurrentIndex(-1);
  clearEditText();
  typed_ = false;
}

void DropDownList::RenameItem(int index, const QString& item) {
  // The body may have changed with the title, or alone.
  ForgetFolded(index);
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
