#pragma once

#include <QLabel>

// A picture shown at its own size from the top-left corner, neither stretched nor centred,
// cut off where the control is smaller. Emits clicked() for a mouse click on it.
class Picture : public QLabel {
  Q_OBJECT
 public:
  explicit Picture(QWidget* parent = nullptr);

 Q_SIGNALS:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};
