#pragma once

#include <QMenu>
#include <QString>
#include <string>

class MainWindow;
class QAction;

// The menu of Snipcard's tray icon: a title per entry in the book's order, then
// "Show Snipcard" or "Hide Snipcard" as the window is, then "Quit". A title puts its entry's
// body on the clipboard as a pick does and leaves the window as it is. A book of more than
// ShownEntries shows that many: the entries picked most recently, then the others in the
// book's order, and then "Find an Entry…", which brings the window forward to search it.
// The items are made as the menu is about to show, from the book as it is then: a menu
// never opened costs nothing, whatever the book's size.
class TrayMenu : public QMenu {
  Q_OBJECT
 public:
  // The menu for window's book; window must outlive it.
  explicit TrayMenu(MainWindow& window);

  // How many entries the menu shows at most: about what fits a screen.
  static constexpr int ShownEntries = 30;

  // How the items' texts reach the user. Widget: as Qt's menus read them, "&&" for a shown
  // "&". QtBus: through Qt's own export of the menu onto the session bus, which turns the
  // first "&" into the bus's access-key mark "_" and passes every "_" on unchanged, for the
  // tray to take as a mark too: there a title's "_" is written "__", and a title holding
  // "&" is led by an "&" of its own, which marks its first letter.
  enum class Labels { Widget, QtBus };

  // The item's text for entry number's title (UTF-8, trimmed): at most about 40
  // characters, a longer title cut out in its middle; "&" and "_" shown as themselves; an
  // empty title as "(entry NUMBER)".
  static QString ItemText(const std::string& title, int number, Labels labels = Labels::Widget);
  // Writes the items' texts for labels from now on.
  void SetLabels(Labels labels);
  // What a left click on the icon does: hides the shown window, or shows, restores and
  // raises a hidden or minimized one.
  void ToggleWindow();

 protected:
  // The window shown, hidden or minimized: the show item's text follows.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Makes the items anew from the book as it is.
  void Fill();
  // Whether the window is there to see: shown and not minimized.
  bool WindowUp() const;
  void UpdateShowItem();

  MainWindow& window_;
  Labels labels_ = Labels::Widget;
  QAction* show_item_ = nullptr;
  QAction* quit_item_ = nullptr;
};
