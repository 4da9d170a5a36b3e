#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <string>

class QMimeData;

// The notice after a paste, drop or other insertion into the contents field that was longer
// than the field takes in at once.
inline constexpr const char* InsertionCutText =
    "Only the first 65536 characters were put in: the contents field takes no more of one "
    "paste.";

// Multi-line edit with word wrap and a vertical scroll bar: the contents field.
class MemoField : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit MemoField(QWidget* parent = nullptr);

  // The text as the book holds it (ToBookText): UTF-8, the lines joined by CR LF
  // whatever line ends were put in.
  std::string BookText() const;
  // Sets the text; while the field has the focus its cursor stays where it was, as far as
  // the new text reaches. Text that is what the field holds as the book stores it (its
  // characters the files cannot hold as "?", perhaps trimmed) changes only those characters:
  // what the user typed, the cursor, the selection and the scrolling stay, focus or not.
  void SetBookText(const std::string& text);
  // How many of its characters, as the user sees them, the entry files cannot hold.
  int UnstorableCharacters() const;
  // Puts the selected text on the clipboard as plain text and returns it; with nothing
  // selected the clipboard keeps what it holds, and the text returned is empty.
  QString CopyToClipboard();
  // text as the field gives it back once it holds it: the book's UTF-8, every line end
  // (CR LF, CR, LF, Unicode line and paragraph separators) as CR LF.
  static std::string AsBookText(const QString& text);
  // text in UTF-8 with every line end as CR LF, and every other character as it is: for a
  // paste, which drops what an entry does not keep itself.
  static std::string AsPastedText(const QString& text);

 Q_SIGNALS:
  // A paste, drop or other insertion of text was cut to the first kept characters.
  void insertionCut(int kept);

 protected:
  // Takes in at most ShownPasteLength characters of source's text: the layout of one long
  // unbroken line grows with the square of its length, and more would freeze the window.
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Shows each character the files cannot hold as the "?" they hold, in place.
  void ShowAsStored();
};
