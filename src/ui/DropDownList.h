#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QAbstractItemView;
class QCompleter;
class QStringListModel;

// Drop-down list with an edit field: the entry list. Its items stay in the order added and
// typing never inserts one. Typing shows, in a popup below the field, the items whose text
// contains the typed text, then those whose body does (each with a line of its body around
// the match), in any case, anywhere, in list order. Choosing one there with the mouse, with
// the arrow keys and Enter, or with Enter alone (the first) is a pick of that item. A pick
// from the list (mouse, arrow keys) or from the popup emits picked() once; typing picks
// nothing, and what the program does (SetItems, RenameItem, SetItemIndex, addItem,
// removeItem) emits nothing. The wheel over the closed list goes to the window behind it.
// The part of each row that matched is in bold; with nothing matching, the popup's one row
// says so and Enter there does nothing. Esc takes back what was typed (DropTyped).
// A click that puts the focus into the edit field selects its text, as the Tab key does.
// Opened, the list is wide enough for its longest item, as far as the screen allows.
class DropDownList : public QComboBox {
  Q_OBJECT
 public:
  explicit DropDownList(QWidget* parent = nullptr);

  // The part of a popup row shown in bold: a QVariantList of its start and length in the
  // row's text, in characters; none for a row without one.
  static constexpr int MatchedRole = Qt::UserRole + 1;

  // The popup of the items that contain the typed text.
  QAbstractItemView* MatchPopup() const;

  // Lets typing find items by their bodies too: body_of(index) is the body of item index
  // (0-based), asked for an item whose text does not match, once until that item changes
  // (RenameItem, or its place) and again for a match shown. An empty function, the default,
  // leaves the bodies out.
  void SetBodySource(std::function<QString(int index)> body_of);

  void showPopup() override;

  // Replaces all items by items, with none selected and the edit field empty.
  void SetItems(const QStringList& items);
  // Gives item index a new text, shown in the edit field too when it is the selected one;
  // its body, too, is read anew at the next search.
  void RenameItem(int index, const QString& item);
  // The selected item's 0-based index; -1 when none is, or the user has typed since.
  int ItemIndex() const;
  // Selects item index, showing its text; an index outside the items selects nothing, and
  // the index already selected changes nothing.
  void SetItemIndex(int index);
  // Takes back what the user typed: closes the popup of matches and shows the selected
  // item's text again (none when none is selected), all of it selected. False, changing
  // nothing, when nothing was typed since and no matches are shown.
  bool DropTyped();

 Q_SIGNALS:
  // The user picked item index; it is selected and its text shown.
  void picked(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  class SearchField;
  class MatchList;

  // An item's title and body as the search compares them (FoldForSearch), each made when
  // first needed.
  struct Folded {
    std::string title, body;
    bool title_known = false, body_known = false;
  };

  void Pick(int index);
  // Fills the popup's rows with the items that match text: first by their text, then by
  // their bodies.
  void FindMatches(const QString& text);
  // Item index changed: its texts are folded anew when next searched.
  void ForgetFolded(int index);
  // The widest item's text width in the list's font.
  int WidestItem() const;
  // text_width with the room a row of the lists needs around it, within the screen's free
  // area.
  int RowWidth(int text_width) const;

  QStringListModel* items_;
  SearchField* field_;
  MatchList* found_;
  QCompleter* matches_;
  std::function<QString(int)> body_of_;
  std::vector<Folded> folded_;
  // The typed text's length in its folded form.
  std::size_t typed_folded_length_ = 0;
  bool typed_ = false;
  // The widest item's text width, measured once after the items change (-1: not yet).
  mutable int widest_ = -1;
};
