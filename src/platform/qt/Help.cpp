#include "Help.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "Colours.h"
#include "Screen.h"
#include "TopLevelWindow.h"
#include "WindowOwner.h"
#include "Windows1252.h"

namespace {

const QString ContentsPage = QStringLiteral("qrc:/help/index.html");
constexpr const char* HelpFileName = "snipcard.hlp";

std::string help_file;

// The viewer's size where the screen has room for it, its frame included.
constexpr int ViewerWidth = 640, ViewerHeight = 590;
constexpr Qt::WindowFlags ViewerFrame = Qt::Window | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                        Qt::WindowCloseButtonHint;

// The help document's style sheet with its colours taken from palette: each background
// with the text colour the palette pairs with it; headings and links in the link colour
// where it reads on its background, else in the text colour.
QString StyleSheet(const QPalette& palette) {
  QFile file(QStringLiteral(":/help/help.css"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QString sheet = QString::fromUtf8(file.readAll());
  auto colour = [&](QPalette::ColorRole role) { return palette.color(role); };
  const QColor base = colour(QPalette::Base), text = colour(QPalette::Text);
  const QColor button = colour(QPalette::Button), button_text = colour(QPalette::ButtonText);
  const struct {
    const char* name;
    QColor value;
  } colours[] = {
      {"Text", text},
      {"Base", base},
      {"Link", ReadableOn(base, colour(QPalette::Link), text)},
      {"Heading", ReadableOn(base, colour(QPalette::Link), text)},
      {"Button", button},
      {"ButtonText", button_text},
      {"NavLink", ReadableOn(button, colour(QPalette::Link), button_text)},
      {"ToolTipBase", colour(QPalette::ToolTipBase)},
      {"ToolTipText", colour(QPalette::ToolTipText)},
  };
  for (const auto& c : colours)
    sheet.replace(u'@' + QString::fromLatin1(c.name) + u'@', c.value.name());
  return sheet;
}

// A window with the help document, back and forward through the pages seen, and a way
// home to the contents page. Esc closes it.
class HelpViewer : public TopLevelWindow {
 public:
  HelpViewer() : TopLevelWindow(ViewerFrame) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Snipcard Help"));
    auto* client = new QWidget(this);
    setCentralWidget(client);
    browser_ = new QTextBrowser(client);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenExternalLinks(false);
    auto* back = Tool(client, QStringLiteral("Back"), Qt::LeftArrow);
    auto* forward = Tool(client, QStringLiteral("Forward"), Qt::RightArrow);
    auto* contents = new QToolButton(client);
    contents->setText(QStringLiteral("Contents"));
    contents->setObjectName(QStringLiteral("Contents"));
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents, &QToolButton::clicked, this, [this] { ShowContents(); });
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    // Every page's own title names the program already.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
      QString title = browser_->documentTitle();
      setWindowTitle(title.isEmpty() ? QStringLiteral("Snipcard Help") : title);
    });

    auto* tools = new QHBoxLayout;
    tools->addWidget(back);
    tools->addWidget(forward);
    tools->addWidget(contents);
    tools->addStretch(1);
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(tools);
    layout->addWidget(browser_, 1);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);

    // In the middle of the screen's free area, and no larger than it at any scale.
    QRect area = AvailableArea();
    QRect place(area.x() + (area.width() - ViewerWidth) / 2,
                area.y() + (area.height() - ViewerHeight) / 2, ViewerWidth, ViewerHeight);
    place = FitIntoArea(place, area);
    SetOuterSize(place.width(), place.height());
    MoveTo(place.left(), place.top());
  }

  // The contents page, in the colours of the palette as it is now.
  void ShowContents() {
    browser_->document()->setDefaultStyleSheet(StyleSheet(browser_->palette()));
    // The page shown already is only laid out anew when it is reloaded.
    if (browser_->source() == QUrl(ContentsPage))
      browser_->reload();
    else
      browser_->setSource(QUrl(ContentsPage));
  }
  QString Page() const { return browser_->source().toString(); }

 private:
  static QToolButton* Tool(QWidget* parent, const QString& name, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
  }

  QTextBrowser* browser_;
};

QPointer<HelpViewer> viewer;

bool IsOurHelpFile(const std::string& name) {
  QString base = FromWindows1252(name).section(u'/', -1).section(u'\\', -1);
  return base.compare(QString::fromLatin1(HelpFileName), Qt::CaseInsensitive) == 0;
}

}  // namespace

void SetHelpFile(const std::string& name) {
  help_file = name;
}
std::string HelpFile() {
  return help_file;
}

bool HelpCommand(int command, int /*data*/) {
  if (command == HelpQuit) {
    delete viewer;
    return true;
  }
  if (command != HelpContents && command != HelpContext) return false;
  if (!IsOurHelpFile(help_file)) return false;
  if (!viewer) {
    viewer = new HelpViewer;
    KeepAboveOwner(viewer);
  }
  viewer->ShowContents();
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return true;
}

QWidget* HelpViewerWindow() {
  return viewer;
}
std::string HelpViewerPage() {
  return viewer ? viewer->Page().toStdString() : std::string();
}
