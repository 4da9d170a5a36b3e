#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <vector>

// The controls the entry book works on, each a real Qt widget giving exactly the
// operations the book relies on. Text goes in and out as Windows-1252 bytes.

// Moves the keyboard focus to widget, making its window the active one.
void FocusAndActivate(QWidget* widget);

// Called for every key press that types a character (Enter types CR, 13). Returns
// whether the control should go on and handle the key as usual.
using KeyPressHandler = std::function<bool(char key)>;

// One-line edit: the title field. Like any one-line edit it takes no line break from the
// user: text pasted into it keeps only what comes before its first line break. (Text the
// program sets is kept as it is.)
class EditField : public QLineEdit {
 public:
  explicit EditField(QWidget* parent = nullptr);

  std::string Text() const;
  void SetText(const std::string& text);
  // Moves the keyboard focus here, making the field's window the active one.
  void SetFocus();

  KeyPressHandler OnKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CutPastedLineBreaks(const QString& text);

  QString current_;
};

// Multi-line edit with word wrap and a vertical scroll bar: the contents field.
class MemoField : public QPlainTextEdit {
 public:
  explicit MemoField(QWidget* parent = nullptr);

  // The lines joined by CR LF, whatever line ends were put in.
  std::string Text() const;
  void SetText(const std::string& text);
  void SelectAll();
  // Puts the selected text on the clipboard as plain text; with nothing selected the
  // clipboard keeps what it holds.
  void CopyToClipboard();
  void Clear();
  // Inserts the clipboard's plain text at the caret.
  void PasteFromClipboard();
  void SetFocus();

  KeyPressHandler OnKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A bordered box showing a short text: the item-number box.
class CaptionPanel : public QLabel {
 public:
  explicit CaptionPanel(QWidget* parent = nullptr);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
};

// Drop-down list with an edit field: the entry list. Its items stay in the order added and
// typing never inserts one. OnClick and OnChange follow the user only: a pick from the list
// (mouse, arrow keys or wheel) raises OnClick and then OnChange; typing into the edit field
// raises OnChange once per change of its text. What the program does (Clear, AddItem,
// SetItemIndex) raises neither. A handler returns false when it failed, which ends the pick:
// a failed OnClick is not followed by OnChange.
class DropDownList : public QComboBox {
 public:
  explicit DropDownList(QWidget* parent = nullptr);

  // Removes all items and empties the edit field.
  void Clear();
  void AddItem(const std::string& item);
  // Removes all items and adds items in their order.
  void SetItems(const std::vector<std::string>& items);
  // Gives item index a new text, shown in the edit field too when it is the selected one.
  void RenameItem(int index, const std::string& item);
  void RemoveItem(int index);
  // The selected item's 0-based index; -1 when none is, or the user has typed since.
  int ItemIndex() const;
  // Selects item index, showing its text; an index outside the items selects nothing.
  void SetItemIndex(int index);
  std::string Text() const;
  int ItemCount() const { return count(); }
  std::string Item(int index) const;

  std::function<bool()> OnClick;
  std::function<bool()> OnChange;

 private:
  bool typed_ = false;
};
