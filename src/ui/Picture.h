#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

// A picture that works as a button: shown at its own size from the top-left corner, neither
// stretched nor centred, cut off where the control is smaller. A mouse click, or Space or
// Enter while it has the focus, emits clicked(). It takes the focus from the Tab key only, so
// that a click leaves the focus where the user was, and shows a focus frame while it has it.
class Picture : public QAbstractButton {
  Q_OBJECT
 public:
  explicit Picture(QWidget* parent = nullptr);

  // Shows the picture of file: on a screen of more than one device pixel per pixel its
  // double-resolution rendition "name@2x" beside it, at the same size on the screen.
  void SetPicture(const QString& file);
  // The picture shown.
  const QPixmap& pixmap() const { return pixmap_; }

  // The file SetPicture shows of file at device pixel ratio ratio.
  static QString FileFor(const QString& file, qreal ratio);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Load();

  QString file_;
  QString loaded_;
  QPixmap pixmap_;
};
