#pragma once

#include <QLineEdit>
#include <QString>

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
