#include "About.h"

#include <QShortcut>

#include "platform/qt/Controls.h"
#include "platform/qt/Screen.h"
#include "platform/qt/Windows1252.h"

namespace {

constexpr int DesignWidth = 392, DesignHeight = 302;
// The standard sizeable frame with its system menu, minimize and maximize buttons.
constexpr Qt::WindowFlags StandardFrame = Qt::Window | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                          Qt::WindowCloseButtonHint;

QFont AboutFont(int pixels) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}

// Labels size themselves to their text, from their designed top-left corner.
QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(x, y);
  label->setTextFormat(Qt::PlainText);
  return label;
}

void SetLabelText(QLabel* label, const char* text) {
  QString value = FromWindows1252(text);
  value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  label->setText(value);
  label->adjustSize();
}

}  // namespace

int CentredOffset(int screen, int window) {
  return (screen - window) / 2;
}

TFAbout::TFAbout(QWidget* return_focus)
    : TopLevelWindow(StandardFrame), return_focus_(return_focus) {
  setObjectName(QStringLiteral("FAbout"));
  setWindowTitle(QStringLiteral("About"));
  setFont(AboutFont(11));
  SetOuterSize(DesignWidth, DesignHeight);
  Client = new QWidget(this);
  setCentralWidget(Client);

  Label1 = MakeLabel(Client, "Label1", 28, 12);
  Label1->setFont(AboutFont(16));
  Bevel1 = new QFrame(Client);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(24, 44, 333, 53);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Label2 = MakeLabel(Client, "Label2", 28, 108);
  Panel1 = new QFrame(Client);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(28, 200, 333, 5);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Label3 = MakeLabel(Client, "Label3", 28, 220);
  Button1 = new QPushButton(QStringLiteral("Done"), Client);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(284, 220, 77, 29);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // Esc hides the window as "Done" does.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          [this] { Button1Click(); });
  FormCreate();
}

void TFAbout::FormCreate() {
  // The outer size counts the frame the window manager will add. A screen whose free area
  // (at a large scale, say) is smaller than the window gets it inside that area, shrunk as
  // far as needed.
  QRect centred(CentredOffset(ScreenWidth(), DesignWidth),
                CentredOffset(ScreenHeight(), DesignHeight), DesignWidth, DesignHeight);
  QRect fitted = FitIntoArea(centred, AvailableArea());
  SetOuterSize(fitted.width(), fitted.height());
  MoveTo(fitted.left(), fitted.top());
  SetLabelText(Label1, AboutTitle);
  SetLabelText(Label2, ContactBlock);
  SetLabelText(Label3, LegalWarning);
}

void TFAbout::Button1Click() {
  if (return_focus_) FocusAndActivate(return_focus_);
  hide();
}
