#include "TrayMenu.h"

#include <QAction>
#include <QEvent>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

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
  // Qt's export onto the bus emits this too, when the tray asks before showing the menu.
  connect(this, &QMenu::aboutToShow, this, &TrayMenu::Fill);
  window_.installEventFilter(this);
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
  labels_ = labels;
}

void TrayMenu::Fill() {
  // An item chosen from the menu shown before may still be on its way: the old items go
  // once that is over.
  for (QAction* item : actions()) {
    removeAction(item);
    item->deleteLater();
  }
  const EntryBook& book = window_.Book();
  const int count = book.EntryCount();
  std::vector<int> shown;
  if (count <= ShownEntries) {
    for (int n = 1; n <= count; ++n) shown.push_back(n);
  } else {
    const std::vector<int>& recent = window_.RecentlyPicked().Newest();
    auto listed = [&](int n) { return std::find(shown.begin(), shown.end(), n) != shown.end(); };
    for (int n : recent)
      if (n >= 1 && n <= count && std::ssize(shown) < ShownEntries && !listed(n))
        shown.push_back(n);
    for (int n = 1; std::ssize(shown) < ShownEntries; ++n)
      if (!listed(n)) shown.push_back(n);
  }
  for (int n : shown)
    connect(addAction(ItemText(Trim(book.ReadTitle(n)), n, labels_)), &QAction::triggered, &window_,
            [this, n] { window_.OfferEntry(n); });
  if (count > ShownEntries) {
    QAction* find = addAction(QStringLiteral("&Find an Entry\u2026"));
    find->setObjectName(QStringLiteral("TrayFind"));
    connect(find, &QAction::triggered, &window_, [this] { window_.FindFromTray(); });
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
