#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <string>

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
