#include "Help.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "WindowOwner.h"
#include "Windows1252.h"

namespace {

const QString ContentsPage = QStringLiteral("qrc:/help/index.html");
constexpr const char* HelpFileName = "snipcard.hlp";

std::string help_file;

QString StyleSheet() {
  QFile file(QStringLiteral(":/help/help.css"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A window with the help document, back and forward through the pages seen, and a way
// home to the contents page.
class HelpViewer : public QWidget {
 public:
  HelpViewer() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Snipcard Help"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenExternalLinks(false);
    browser_->document()->setDefaultStyleSheet(StyleSheet());
    auto* back = Tool(QStringLiteral("Back"), Qt::LeftArrow);
    auto* forward = Tool(QStringLiteral("Forward"), Qt::RightArrow);
    auto* contents = new QToolButton(this);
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
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(browser_, 1);
    resize(640, 560);
  }

  void ShowContents() { browser_->setSource(QUrl(ContentsPage)); }
  QString Page() const { return browser_->source().toString(); }

 private:
  QToolButton* Tool(const QString& name, Qt::ArrowType arrow) {
    auto* button = new QToolButton(this);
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
