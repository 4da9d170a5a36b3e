#pragma once

#include <QLineEdit>
#include <QString>

// One-line edit: the title field. Like any one-line edit it takes no line break from the
// user: text pasted into it keeps only what comes before its first line break. (Text the
// program sets is kept as it is.) It takes at most so many characters, counted as the book
// counts them (code points), and never keeps half of a character as the user sees it.
class EditField : public QLineEdit {
  Q_OBJECT
 public:
  explicit EditField(QWidget* parent = nullptr);

  // Typing and pasting stop at count characters.
  void SetMaxCharacters(int count);

 private:
  // Keeps of an edit what the field takes: what was inserted up to its first line break, and
  // as much of it as there is room for.
  void Fit(const QString& text);

  QString current_;
  int max_characters_ = -1;
};
