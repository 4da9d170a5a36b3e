#include "MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <initializer_list>

#include "platform/qt/BookText.h"
#include "platform/qt/Screen.h"
#include "platform/qt/WindowOwner.h"

namespace {

enum class BoxKind { Message, Error };

constexpr int MinimumCaptionRoom = 120;

// Keeps from box every key that reaches it before it is on the screen and active, and every
// key already queued by then: keys the user typed on into a field while the box opened (a
// save by Enter asks a question) would press its buttons, Space its default one. A key
// released after that was pressed before presses nothing either: the button never saw it go
// down.
class KeysOnTheirWay : public QObject {
 public:
  explicit KeysOnTheirWay(QWidget& box) : box_(box) { qApp->installEventFilter(this); }
  ~KeysOnTheirWay() override { qApp->removeEventFilter(this); }
  KeysOnTheirWay(const KeysOnTheirWay&) = delete;
  KeysOnTheirWay& operator=(const KeysOnTheirWay&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == &box_ && (type == QEvent::WindowActivate || type == QEvent::Paint) && !marked_ &&
        box_.isActiveWindow() && box_.windowHandle() && box_.windowHandle()->isExposed()) {
      // Comes after every event already queued: the keys among them are on their way.
      marked_ = true;
      QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    if (open_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
                  type != QEvent::ShortcutOverride))
      return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == &box_;
  }
  void customEvent(QEvent* event) override {
    if (event->type() == QEvent::User) open_ = true;
  }

 private:
  QWidget& box_;
  bool marked_ = false;
  bool open_ = false;
};

// Shows text with buttons (captions with their mnemonics), the first the default one, and
// returns the index of the one pressed; Esc and the frame's close button give escape.
int RunBox(BoxKind kind, QWidget* owner, const std::string& text,
           std::initializer_list<const char*> captions = {"OK"}, int escape = 0) {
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
  auto* label = new QLabel(FromBookText(text));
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

  auto* buttons = new QHBoxLayout;
  int pressed = escape;
  QPushButton* first = nullptr;
  int index = 0;
  for (const char* caption : captions) {
    auto* button = new QPushButton(QString::fromLatin1(caption));
    buttons->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, &box, [&box, &pressed, index] {
      pressed = index;
      box.accept();
    });
    if (!first) first = button;
    ++index;
  }
  first->setDefault(true);

  auto* layout = new QVBoxLayout(&box);
  layout->addLayout(row);
  buttons->setAlignment(Qt::AlignCenter);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Wide enough for the caption too.
  box.setMinimumWidth(box.fontMetrics().horizontalAdvance(box.windowTitle()) + MinimumCaptionRoom);

  box.adjustSize();
  box.move(CentredIn(area, box.sizeHint()).topLeft());
  first->setFocus();
  KeysOnTheirWay gate(box);
  box.exec();  // Esc rejects, leaving pressed at escape
  return pressed;
}

}  // namespace

void MessageBoxes::ShowMessage(QWidget* owner, const std::string& text) {
  RunBox(BoxKind::Message, owner, text);
}
void MessageBoxes::ShowError(QWidget* owner, const std::string& text) {
  RunBox(BoxKind::Error, owner, text);
}
bool MessageBoxes::ConfirmSave(QWidget* owner, const std::string& text) {
  return RunBox(BoxKind::Message, owner, text, {"&Save", "Cancel"}, 1) == 0;
}
SaveAnswer MessageBoxes::AskToSaveChanges(QWidget* owner, const std::string& text) {
  constexpr SaveAnswer answers[] = {SaveAnswer::Save, SaveAnswer::Discard, SaveAnswer::Cancel};
  return answers[RunBox(BoxKind::Message, owner, text, {"&Save", "&Discard", "Cancel"}, 2)];
}
