#pragma once

#include <QLabel>
#include <functional>

// A picture shown at its own size from the top-left corner, neither stretched nor centred,
// cut off where the control is smaller. OnClick follows a mouse click on it.
class Picture : public QLabel {
 public:
  explicit Picture(QWidget* parent = nullptr);

  void Load(const QString& resource);

  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};
