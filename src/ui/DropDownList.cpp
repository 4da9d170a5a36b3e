#include "DropDownList.h"

#include <QAbstractProxyModel>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "platform/qt/Screen.h"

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
  Q_EMIT picked(index);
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
