#include "Picture.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

Picture::Picture(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::TabFocus);
}

QString Picture::FileFor(const QString& file, qreal ratio) {
  if (ratio <= 1.0) return file;
  QFileInfo info(file);
  QString sharp =
      info.path() + u'/' + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
  return QFileInfo::exists(sharp) ? sharp : file;
}

void Picture::SetPicture(const QString& file) {
  file_ = file;
  Load();
}

void Picture::Load() {
  QString chosen = FileFor(file_, devicePixelRatioF());
  if (chosen == loaded_) return;
  loaded_ = chosen;
  // The reader gives a file named "@2x" a device pixel ratio of 2: it takes the room of
  // the plain picture.
  pixmap_ = QPixmap(chosen);
  update();
}

void Picture::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.drawPixmap(0, 0, pixmap_);
  if (hasFocus()) {
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
  }
}

void Picture::keyPressEvent(QKeyEvent* event) {
  // Enter presses it, as it presses the focused push buttons of the window.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    animateClick();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void Picture::showEvent(QShowEvent* event) {
  // The window may have been made for one screen and shown on another.
  Load();
  QAbstractButton::showEvent(event);
}
