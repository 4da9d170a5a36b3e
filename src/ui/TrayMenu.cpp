#include "TrayMenu.h"

#include <QAction>
#include <QEvent>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "MainWindow.h"
#include "platform/TextHelpers.h"
#include "platform/qt/BookText.h"

namespace {

// How many characters of a title the menu shows, and how many of them lead the cut.
constexpr qsizetype LongestText = 40;
constexpr qsizetype HeadOfCut = 20;

}  // namespace

TrayMenu::TrayMenu(MainWindow& window) : window_(window) {
  setObjectName(QStringLiteral("TrayMenu"));
  connect(&window_, &MainWindow::bookChanged, this, &TrayMenu::Refill);
  window_.installEventFilter(this);
  Refill();
}

QString TrayMenu::ItemText(const std::string& title, int number, Labels labels) {
  QString text = FromBookText(title);
  if (text.isEmpty()) return QStringLiteral("(entry %1)").arg(number);
  // A tab would start the column of the item's key, and other control characters show as
  // nothing a user can read.
  for (QChar& c : text)
    if (c.unicode() < 32) c = u' ';
  if (text.size() > LongestText) {
    // Cut between two characters as the user sees them: never inside an emoji or a flag.
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    clusters.setPosition(HeadOfCut);
    if (!clusters.isAtBoundary()) clusters.toPreviousBoundary();
    const qsizetype head = clusters.position();
    clusters.setPosition(text.size() - (LongestText - HeadOfCut - 1));
    if (!clusters.isAtBoundary()) clusters.toNextBoundary();
    const qsizetype tail = clusters.position();
    text = text.left(head) + QChar(0x2026) + text.mid(tail);
  }
  if (labels == Labels::QtBus) {
    text.replace(u'_', QStringLiteral("__"));
    return text.contains(u'&') ? QChar(u'&') + text : text;
  }
  // A single "&" would mark the next letter as the item's access key and vanish.
  text.replace(u'&', QStringLiteral("&&"));
  return text;
}

void TrayMenu::SetLabels(Labels labels) {
  if (labels == labels_) return;
  labels_ = labels;
  titles_.clear();
  show_item_ = nullptr;
  Refill();
}

void TrayMenu::Refill() {
  std::vector<std::string> titles;
  const EntryBook& book = window_.Book();
  titles.reserve(static_cast<std::size_t>(std::max(0, book.EntryCount())));
  for (int n = 1; n <= book.EntryCount(); ++n) titles.push_back(Trim(book.ReadTitle(n)));
  if (show_item_ && titles == titles_) return;
  titles_ = std::move(titles);
  // The item being chosen may be the one whose command changed the book: it goes once the
  // choice is over.
  for (QAction* item : actions()) {
    removeAction(item);
    item->deleteLater();
  }
  for (std::size_t i = 0; i < titles_.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    connect(addAction(ItemText(titles_[i], n, labels_)), &QAction::triggered, &window_,
            [this, n] { window_.OfferEntry(n); });
  }
  addSeparator();
  show_item_ = addAction(QString());
  show_item_->setObjectName(QStringLiteral("TrayShow"));
  connect(show_item_, &QAction::triggered, this, [this] { ToggleWindow(); });
  UpdateShowItem();
  quit_item_ = addAction(QStringLiteral("&Quit"));
  quit_item_->setObjectName(QStringLiteral("TrayQuit"));
  connect(quit_item_, &QAction::triggered, &window_, [this] { window_.Exit(); });
}

bool TrayMenu::WindowUp() const {
  return window_.isVisible() && !window_.isMinimized();
}

void TrayMenu::UpdateShowItem() {
  if (show_item_)
    show_item_->setText(WindowUp() ? QStringLiteral("&Hide Snipcard")
                                   : QStringLiteral("&Show Snipcard"));
}

void TrayMenu::ToggleWindow() {
  if (WindowUp())
    window_.HideToTray();
  else
    window_.ShowFromTray();
}

bool TrayMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide ||
                              event->type() == QEvent::WindowStateChange))
    UpdateShowItem();
  return QMenu::eventFilter(watched, event);
}
