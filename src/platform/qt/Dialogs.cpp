#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "Application.h"
#include "WindowOwner.h"
#include "Windows1252.h"

namespace {

DialogHook hook;
constexpr int MinimumCaptionRoom = 120;

void RunBox(DialogKind kind, const std::string& text) {
  // A box of the shown main window is transient for it, so it opens above it even when the
  // main window stays on top; it keeps its own place in the middle of the screen.
  QDialog box(ShownOwnerWindow());
  box.setWindowTitle(FromWindows1252(ApplicationTitle()));
  box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                     Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);

  auto* row = new QHBoxLayout;
  if (kind == DialogKind::Error) {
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
  QSize size = box.sizeHint();
  box.move(area.x() + (area.width() - size.width()) / 2,
           area.y() + (area.height() - size.height()) / 2);
  ok->setFocus();
  box.exec();  // Esc rejects, which closes the box like OK
}

void Show(DialogKind kind, const std::string& text) {
  if (hook)
    hook(kind, text);
  else
    RunBox(kind, text);
}

}  // namespace

void ShowMessage(const std::string& text) {
  Show(DialogKind::Message, text);
}
void ShowErrorBox(const std::string& text) {
  Show(DialogKind::Error, text);
}
void SetDialogHook(DialogHook new_hook) {
  hook = std::move(new_hook);
}
