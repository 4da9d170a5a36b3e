#pragma once

#include <QLabel>
#include <QString>

// A picture shown at its own size from the top-left corner, neither stretched nor centred,
// cut off where the control is smaller. Emits clicked() for a mouse click on it.
class Picture : public QLabel {
  Q_OBJECT
 public:
  explicit Picture(QWidget* parent = nullptr);

  // Shows the picture of file: on a screen of more than one device pixel per pixel its
  // double-resolution rendition "name@2x" beside it, at the same size on the screen.
  void SetPicture(const QString& file);

  // The file SetPicture shows of file at device pixel ratio ratio.
  static QString FileFor(const QString& file, qreal ratio);

 Q_SIGNALS:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Load();

  QString file_;
  QString loaded_;
  bool pressed_ = false;
};
