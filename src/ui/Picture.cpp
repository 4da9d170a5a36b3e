#include "Picture.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>

Picture::Picture(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setScaledContents(false);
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
  setPixmap(QPixmap(chosen));
}

void Picture::showEvent(QShowEvent* event) {
  // The window may have been made for one screen and shown on another.
  Load();
  QLabel::showEvent(event);
}

void Picture::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void Picture::mouseReleaseEvent(QMouseEvent* event) {
  bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) Q_EMIT clicked();
}
