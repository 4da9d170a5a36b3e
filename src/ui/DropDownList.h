#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QCompleter;

// Drop-down list with an edit field: the entry list. Its items stay in the order added and
// typing never inserts one. Typing shows, in a popup below the field, the items that contain
// the typed text (in any case, anywhere, in list order); choosing one there with the mouse,
// or with the arrow keys and Enter, is a pick of that item. A pick from the list (mouse,
// arrow keys or wheel) or from the popup emits picked() once; typing picks nothing, and what
// the program does (SetItems, RenameItem, SetItemIndex, addItem, removeItem) emits nothing.
// Opened, the list is wide enough for its longest item, as far as the screen allows.
class DropDownList : public QComboBox {
  Q_OBJECT
 public:
  explicit DropDownList(QWidget* parent = nullptr);

  // The popup of the items that contain the typed text.
  QAbstractItemView* MatchPopup() const;

  void showPopup() override;

  // Replaces all items by items, with none selected and the edit field empty.
  void SetItems(const QStringList& items);
  // Gives item index a new text, shown in the edit field too when it is the selected one.
  void RenameItem(int index, const QString& item);
  // The selected item's 0-based index; -1 when none is, or the user has typed since.
  int ItemIndex() const;
  // Selects item index, showing its text; an index outside the items selects nothing, and
  // the index already selected changes nothing.
  void SetItemIndex(int index);

 Q_SIGNALS:
  // The user picked item index; it is selected and its text shown.
  void picked(int index);

 private:
  void Pick(int index);
  // The width that shows every item in full, within the screen's free area.
  int FullItemWidth() const;

  QCompleter* matches_;
  bool typed_ = false;
  // The widest item's text width, measured once after the items change (-1: not yet).
  mutable int widest_ = -1;
};
