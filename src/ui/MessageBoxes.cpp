#include "MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/Screen.h"
#include "platform/qt/WindowOwner.h"
#include "platform/qt/Windows1252.h"

namespace {

enum class BoxKind { Message, Error };

constexpr int MinimumCaptionRoom = 120;

void RunBox(BoxKind kind, QWidget* owner, const std::string& text) {
  // A box of the shown main window is transient for it, so it opens above it even when the
  // main window stays on top; it keeps its own place in the middle of the screen.
  QDialog box(ShownOwner(owner));
  box.setWindowTitle(QString::fromLatin1(BoxCaption));
  box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                     Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
  const QRect area = ScreenGeometry();

  auto* row = new QHBoxLayout;
  if (kind == BoxKind::Error) {
    auto* icon = new QLabel;
    int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
  }
  auto* label = new QLabel(FromWindows1252(text));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  // A wrapping label picks a narrow width by itself; it should wrap only past half the screen.
  int widest = 0;
  for (const QString& line : label->text().split(u'\n'))
    widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
  label->setMinimumWidth(std::min(widest + 1, area.width() / 2));
  label->setMaximumWidth(area.width() / 2);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(label, 1);

  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);

  auto* layout = new QVBoxLayout(&box);
  layout->addLayout(row);
  layout->addWidget(buttons, 0, Qt::AlignCenter);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Wide enough for the caption too.
  box.setMinimumWidth(box.fontMetrics().horizontalAdvance(box.windowTitle()) + MinimumCaptionRoom);

  box.adjustSize();
  box.move(CentredIn(area, box.sizeHint()).topLeft());
  ok->setFocus();
  box.exec();  // Esc rejects, which closes the box like OK
}

}  // namespace

void MessageBoxes::ShowMessage(QWidget* owner, const std::string& text) {
  RunBox(BoxKind::Message, owner, text);
}
void MessageBoxes::ShowError(QWidget* owner, const std::string& text) {
  RunBox(BoxKind::Error, owner, text);
}
