#include "HelpViewer.h"

#include <QFile>
#include <QHBoxLayout>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/qt/Colours.h"
#include "platform/qt/Screen.h"

namespace {

const QString ContentsPage = QStringLiteral("qrc:/help/index.html");
const QString ViewerTitle = QStringLiteral("Snipcard Help");

// The viewer's size where the screen has room for it, its frame included.
constexpr int ViewerWidth = 640, ViewerHeight = 590;

// The page of each topic; a topic left out here is a warning of the compiler's.
QUrl PageOf(HelpTopic topic) {
  switch (topic) {
    case HelpTopic::Contents:
      return QUrl(ContentsPage);
    case HelpTopic::FromAnyProgram:
      return QUrl(QStringLiteral("qrc:/help/from-any-program.html"));
  }
  return QUrl(ContentsPage);
}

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

QToolButton* Tool(QWidget* parent, const QString& name, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setArrowType(arrow);
  button->setToolTip(name);
  button->setAccessibleName(name);
  return button;
}

}  // namespace

HelpViewer::HelpViewer() : TopLevelWindow(StandardFrame) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(ViewerTitle);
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
  connect(contents, &QToolButton::clicked, this, [this] { ShowHelp(HelpTopic::Contents); });
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
  // Every page's own title names the program already.
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? ViewerTitle : title);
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

  const QRect area = AvailableArea();
  SetOuterGeometry(FitIntoArea(CentredIn(area, QSize(ViewerWidth, ViewerHeight)), area));
}

void HelpViewer::ShowHelp(HelpTopic topic) {
  browser_->document()->setDefaultStyleSheet(StyleSheet(browser_->palette()));
  // The page shown already is only laid out anew when it is reloaded.
  const QUrl page = PageOf(topic);
  if (browser_->source() == page)
    browser_->reload();
  else
    browser_->setSource(page);
  show();
  raise();
  activateWindow();
}
