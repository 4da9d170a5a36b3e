// One start-up to the first painted frame, then the process ends:
//   startup_bench snipcard      the main window, started in the working directory's book
//   startup_bench bare N        a bare Qt window with the same controls and menu, its list
//                               holding N titles
//   startup_bench dropdown N    the entry list of N titles dropped down; prints how long
//                               opening it took, in milliseconds
// bench.sh runs them side by side and reports the ratios.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/DataFolder.h"
#include "platform/qt/DesktopLook.h"
#include "ui/DropDownList.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"

namespace {

// Ends the process once widget has painted for the first time, before any tear-down: what
// is measured is the way to the first frame.
class QuitAfterPaint : public QObject {
 public:
  explicit QuitAfterPaint(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) QTimer::singleShot(0, [] { std::_Exit(0); });
    return false;
  }
};

QStringList Titles(int n) {
  QStringList titles;
  for (int i = 1; i <= n; ++i) titles << QStringLiteral("Entry %1").arg(i);
  return titles;
}

// The same controls and menu as the main window, with nothing behind them.
QMainWindow* BareWindow(int n) {
  auto* window = new QMainWindow;
  auto* client = new QWidget(window);
  window->setCentralWidget(client);
  auto* list = new QComboBox(client);
  list->setEditable(true);
  list->setGeometry(50, 4, 237, 21);
  list->addItems(Titles(n));
  int x = 296;
  for (const char* caption : {"NEW", "SAV", "DEL", "PASTE", "__", "X", "BIG"}) {
    auto* button = new QPushButton(QString::fromLatin1(caption), client);
    button->setGeometry(x, 4, 41, 25);
    x += 40;
  }
  for (int i = 0; i < 4; ++i) (new QLabel(client))->setGeometry(10 + 20 * i, 40, 20, 18);
  (new QLineEdit(client))->setGeometry(56, 64, 385, 21);
  (new QPlainTextEdit(client))->setGeometry(56, 112, 393, 217);
  QMenuBar* menu = window->menuBar();
  menu->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
  QMenu* options = menu->addMenu(QStringLiteral("Options"));
  options->addAction(QStringLiteral("Always On Top"))->setCheckable(true);
  options->addAction(QStringLiteral("Toggle Big/Small Screen Size"));
  QMenu* help = menu->addMenu(QStringLiteral("Help"));
  help->addAction(QStringLiteral("Contents"));
  help->addAction(QStringLiteral("About"));
  window->resize(583, 390);
  return window;
}

int DropDown(int n) {
  DropDownList list;
  list.SetItems(Titles(n));
  list.SetItemIndex(n - 1);
  list.show();
  QElapsedTimer clock;
  QTimer::singleShot(50, [&] {
    clock.start();
    list.showPopup();
    QCoreApplication::processEvents();
    std::printf("%.3f\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
    QCoreApplication::quit();
  });
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  UseDesktopLook(app);
  const char* mode = argc > 1 ? argv[1] : "snipcard";
  int n = argc > 2 ? std::atoi(argv[2]) : 50;
  if (std::strcmp(mode, "dropdown") == 0) return DropDown(n);
  MessageBoxes boxes;
  QMainWindow* window =
      std::strcmp(mode, "bare") == 0 ? BareWindow(n) : new MainWindow(DataFolder("."), boxes);
  new QuitAfterPaint(window);
  window->show();
  int code = QApplication::exec();
  delete window;
  return code;
}
