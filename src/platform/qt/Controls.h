#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <string>

class QAbstractItemView;
class QCompleter;
class QKeyEvent;

// The controls the entry book is shown in: real Qt widgets, used through Qt's own API, with
// our own names only where the job is ours.

// Moves the keyboard focus to widget, making its window the active one.
void FocusAndActivate(QWidget* widget);

// The character a key press types as the entry files see it: CR (13) for Enter and
// Return, else its one Windows-1252 byte; 0 when it types none.
char TypedCharacter(const QKeyEvent* event);

// One-line edit: the title field. Like any one-line edit it takes no line break from the
// user: text pasted into it keeps only what comes before its first line break. (Text the
// program sets is kept as it is.)
class EditField : public QLineEdit {
  Q_OBJECT
 public:
  explicit EditField(QWidget* parent = nullptr);

 private:
  void CutPastedLineBreaks(const QString& text);

  QString current_;
};

// Multi-line edit with word wrap and a vertical scroll bar: the contents field.
class MemoField : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit MemoField(QWidget* parent = nullptr);

  // The text as the entry files hold it: Windows-1252 bytes, the lines joined by CR LF
  // whatever line ends were put in.
  std::string Windows1252Text() const;
  // Sets the text; while the field has the focus its cursor stays where it was, as far as
  // the new text reaches.
  void SetWindows1252Text(const std::string& text);
  // How many of its characters, as the user sees them, the entry files cannot hold.
  int UnstorableCharacters() const;
  // Puts the selected text on the clipboard as plain text; with nothing selected the
  // clipboard keeps what it holds.
  void CopyToClipboard();
  // text as the field gives it back once it holds it: Windows-1252 bytes, every line end
  // (CR LF, CR, LF, Unicode line and paragraph separators) as CR LF.
  static std::string AsWindows1252Text(const QString& text);
};

// A bordered box showing a short text: the item-number box.
class CaptionPanel : public QLabel {
  Q_OBJECT
 public:
  explicit CaptionPanel(QWidget* parent = nullptr);
};

// Drop-down list with an edit field: the entry list. Its items stay in the order added and
// typing never inserts one. Typing shows, in a popup below the field, the items that contain
// the typed text (in any case, anywhere, in list order); choosing one there with the mouse,
// or with the arrow keys and Enter, is a pick of that item. Its signals follow the user
// only: a pick from the list (mouse, arrow keys or wheel) or from the popup emits clicked()
// and then changed(); typing into the edit field emits changed() once per change of its
// text. What the program does (SetItems, RenameItem, SetItemIndex, addItem, removeItem)
// emits neither. Opened, the list is wide enough for its longest item, as far as the
// screen allows.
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
  void clicked();
  void changed();

 private:
  // The user picked item index.
  void Pick(int index);
  // The width that shows every item in full, within the screen's free area.
  int FullItemWidth() const;

  QCompleter* matches_;
  bool typed_ = false;
  // The widest item's text width, measured once after the items change (-1: not yet).
  mutable int widest_ = -1;
};
