#include "AboutWindow.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "DesignFont.h"
#include "platform/qt/BookText.h"
#include "platform/qt/Screen.h"

namespace {

constexpr int DesignWidth = 392, DesignHeight = 302;

// A label that sizes itself to text (UTF-8, lines ended by CR LF) from its designed
// top-left corner.
QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y, const char* text) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(x, y);
  label->setTextFormat(Qt::PlainText);
  label->setText(FromBookText(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  return label;
}

QFrame* MakeFrame(QWidget* parent, const char* name, const QRect& place, int style) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setGeometry(place);
  frame->setFrameStyle(style);
  return frame;
}

}  // namespace

AboutWindow::AboutWindow() : TopLevelWindow(StandardFrame) {
  setObjectName(QStringLiteral("FAbout"));
  setWindowTitle(QStringLiteral("About"));
  setFont(DesignFont(11));
  auto* client = new QWidget(this);
  setCentralWidget(client);

  QLabel* title = MakeLabel(client, "Label1", 28, 12, AboutTitle);
  title->setFont(DesignFont(16));
  MakeFrame(client, "Bevel1", {24, 44, 333, 53}, QFrame::Box | QFrame::Sunken);
  MakeLabel(client, "Label2", 28, 108, ContactBlock);
  MakeFrame(client, "Panel1", {28, 200, 333, 5}, QFrame::Panel | QFrame::Raised);
  MakeLabel(client, "Label3", 28, 220, LegalWarning);
  for (QLabel* label : client->findChildren<QLabel*>()) label->adjustSize();
  auto* done = new QPushButton(QStringLiteral("Done"), client);
  done->setObjectName(QStringLiteral("Button1"));
  done->setGeometry(284, 220, 77, 29);
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, [this] { Done(); });
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          [this] { Done(); });

  // The outer size counts the frame the window manager will add. A screen whose free area
  // (at a large scale, say) is smaller than the window gets it inside that area, shrunk as
  // far as needed.
  SetOuterGeometry(FitIntoArea(
      CentredIn(QRect(0, 0, ScreenWidth(), ScreenHeight()), QSize(DesignWidth, DesignHeight)),
      AvailableArea()));
}

void AboutWindow::Done() {
  Q_EMIT done();
  hide();
}
