#include "app/SnipcardApplication.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/InstanceChannel.h"
#include "platform/DataFolder.h"
#include "platform/InstanceLock.h"
#include "support/ScratchDirectory.h"
#include "ui/Designed.h"
#include "ui/MainWindow.h"
#include "ui/UserSettings.h"

namespace {

// A run of the program as a user starts it, on the offscreen platform, in a fresh folder;
// its channel lies in a runtime folder of its own there.
class SnipcardApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_runtime_ = qgetenv("XDG_RUNTIME_DIR");
    ::mkdir(Path("runtime").c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(Path("runtime")));
    // The user's settings and a desktop's tray stay out of reach: no session bus answers.
    previous_config_ = qgetenv("XDG_CONFIG_HOME");
    previous_bus_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Path("config")));
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString("unix:path=" + Path("no-bus")));
    ::mkdir(Path("data").c_str(), 0755);
  }
  void TearDown() override {
    app_.reset();
    qputenv("XDG_RUNTIME_DIR", previous_runtime_);
    qputenv("XDG_CONFIG_HOME", previous_config_);
    qputenv("DBUS_SESSION_BUS_ADDRESS", previous_bus_);
  }

  std::string Path(const std::string& name) const { return dir_.Path() + '/' + name; }

  // Makes the application for the data folder at folder, with these arguments after the
  // program's name.
  SnipcardApplication& Make(const std::string& folder, std::vector<std::string> arguments = {}) {
    arguments_ = {"snipcard", "-platform", "offscreen"};
    arguments_.insert(arguments_.end(), arguments.begin(), arguments.end());
    argv_.clear();
    for (std::string& a : arguments_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    argc_ = static_cast<int>(arguments_.size());
    app_ = std::make_unique<SnipcardApplication>(argc_, argv_.data(), folder);
    return *app_;
  }

  // The program's top-level window of that object name, shown or not.
  template <class Window = QWidget>
  static Window* TopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QString::fromLatin1(name)) return dynamic_cast<Window*>(w);
    return nullptr;
  }

  // Waits until window is the active one. A window transient for the active one counts as
  // active to Qt's own wait before it is.
  static bool WaitForActive(QWidget* window) {
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; });
  }

  template <class Control = QWidget>
  static Control* Find(QWidget* window, const char* name) {
    auto* found = window->findChild<Control*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
  }
  template <class Control>
  static Control* Find(QWidget* window, Designed<Control> control) {
    return Find<Control>(window, control.name);
  }

  ScratchDirectory dir_;
  QByteArray previous_runtime_, previous_config_, previous_bus_;
  std::vector<std::string> arguments_;
  std::vector<char*> argv_;
  int argc_ = 0;
  std::unique_ptr<SnipcardApplication> app_;
};

}  // namespace

TEST_F(SnipcardApplicationTest, TheFilesAreKeptInTheDataFolderAndNowhereElse) {
  SnipcardApplication& app = Make(Path("data"));
  ASSERT_EQ(app.Start(), std::nullopt);
  MainWindow* form = TopLevel<MainWindow>("Form1");
  ASSERT_TRUE(form);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(ListDirectory(Path("data")), "scard.txt scards.dat");
  form->close();
  EXPECT_EQ(ListDirectory(Path("data")), "scard.prf scard.txt scards.dat");
  EXPECT_EQ(ListDirectory(dir_.Path()), "data runtime");
}

TEST_F(SnipcardApplicationTest, RunEndsWhenTheMainWindowCloses) {
  SnipcardApplication& app = Make(Path("data"));
  QTimer::singleShot(0, [] {
    if (QWidget* form = TopLevel("Form1")) form->close();
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path("data/scard.prf"))));
}

TEST_F(SnipcardApplicationTest, ATerminationSignalClosesAsTheUserDoesWithoutAsking) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    app_.reset();
    std::string folder = Path("data" + std::to_string(signal));
    ::mkdir(folder.c_str(), 0755);
    SnipcardApplication& app = Make(folder);
    bool asked = false;
    QTimer::singleShot(0, [&] {
      auto* title = FindIn(*TopLevel("Form1"), Main::TitleField);
      QTest::keyClicks(title, QStringLiteral("typed, never saved"));
      std::raise(signal);
    });
    // Nobody may be there to answer a box: one that shows is a failure, and is closed.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        asked = true;
        box->close();
      }
    });
    watch.start(20);
    EXPECT_EQ(app.Run(), 0) << signal;
    EXPECT_FALSE(asked) << signal;
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "/scard.prf"))) << signal;
    std::ifstream entries(folder + "/scard.txt");
    std::string text((std::istreambuf_iterator<char>(entries)), {});
    EXPECT_EQ(text.find("typed"), std::string::npos) << signal;
  }
  app_.reset();
  // With the run over the signals act as they always do: none is caught any longer.
  struct sigaction action = {};
  ::sigaction(SIGTERM, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
}

TEST_F(SnipcardApplicationTest, AStartAtLoginWaitsForATrayOnlyWithKeepInTrayOn) {
  for (bool keep : {false, true}) {
    app_.reset();
    std::string folder = Path(keep ? "kept" : "shown");
    ::mkdir(folder.c_str(), 0755);
    UserSettings(QString::fromStdString(Path("config/snipcard/snipcard.conf")))
        .SetKeepInTrayWhenClosed(keep);
    SnipcardApplication& app = Make(folder);
    app.SetAutostart(true);
    app.SetTrayWait(300);
    ASSERT_EQ(app.Start(), std::nullopt);
    auto* form = TopLevel<MainWindow>("Form1");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->isVisible(), !keep) << keep;
    // No tray comes: the window shows after the wait all the same.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); })) << keep;
    EXPECT_FALSE(form->TrayShown());
    EXPECT_FALSE(form->ClosesToTray());
  }
}

TEST_F(SnipcardApplicationTest, AFolderThatIsNotThereEndsTheStartAndMakesNothing) {
  SnipcardApplication& app = Make(Path("missing"));
  EXPECT_EQ(app.Start(), 1);
  EXPECT_FALSE(TopLevel("Form1"));
  EXPECT_EQ(ListDirectory(dir_.Path()), "data runtime");
}

TEST_F(SnipcardApplicationTest, TheMainWindowOpensTheHelpAndTheAboutWindowAboveItself) {
  SnipcardApplication& app = Make(Path("data"));
  ASSERT_EQ(app.Start(), std::nullopt);
  auto* form = TopLevel<MainWindow>("Form1");
  auto* viewer = TopLevel<TopLevelWindow>("HelpViewer");
  auto* about = TopLevel<TopLevelWindow>("FAbout");
  ASSERT_TRUE(form && viewer && about);
  ASSERT_TRUE(WaitForActive(form));
  EXPECT_TRUE(viewer->isHidden());
  EXPECT_TRUE(about->isHidden());

  // F1 and the help icon open the viewer at the contents page; Esc closes it.
  auto* browser = Find<QTextBrowser>(viewer, "HelpBrowser");
  for (const char* way : {"F1", "help icon"}) {
    if (std::string(way) == "F1")
      QTest::keyClick(Find(form, Main::ContentsField), Qt::Key_F1);
    else
      QTest::mouseClick(Find(form, Main::HelpIcon), Qt::LeftButton);
    ASSERT_TRUE(WaitForActive(viewer)) << way;
    EXPECT_EQ(viewer->windowHandle()->transientParent(), form->windowHandle()) << way;
    EXPECT_EQ(browser->source().toString(), QStringLiteral("qrc:/help/index.html")) << way;
    QTest::keyClick(viewer->focusWidget() ? viewer->focusWidget() : viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible()) << way;
    form->activateWindow();
    ASSERT_TRUE(WaitForActive(form)) << way;
  }

  // "About" shows the one About window, which "Done" and Esc hide, handing the focus back to
  // the title field; it stays where it was put.
  auto* about_item = Find(form, Main::AboutItem);
  auto* on_top = Find(form, Main::AlwaysOnTopItem);
  auto* done = Find<QPushButton>(about, "Button1");
  about_item->trigger();
  ASSERT_TRUE(WaitForActive(about));
  EXPECT_EQ(about->windowHandle()->transientParent(), form->windowHandle());
  EXPECT_TRUE(done->hasFocus());
  about->MoveTo(5, 6);
  about_item->trigger();
  EXPECT_EQ(about->OuterGeometry().topLeft(), QPoint(5, 6));
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
    about_item->trigger();
    ASSERT_TRUE(WaitForActive(about)) << key;
    // Set behind the window's back: only a new activation puts the mark right again.
    on_top->setChecked(true);
    QTest::keyClick(done, key);
    EXPECT_TRUE(about->isHidden()) << key;
    ASSERT_TRUE(WaitForActive(form)) << key;
    EXPECT_TRUE(Find(form, Main::TitleField)->hasFocus()) << key;
    EXPECT_FALSE(on_top->isChecked()) << key;  // the activation re-applied the stacking
  }
  about_item->trigger();
  EXPECT_EQ(about->OuterGeometry().topLeft(), QPoint(5, 6));
  int abouts = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) abouts += w->objectName() == "FAbout";
  EXPECT_EQ(abouts, 1);
}

TEST_F(SnipcardApplicationTest, ASecondStartInTheFolderBringsTheWindowForward) {
  SnipcardApplication& app = Make(Path("data"));
  ASSERT_EQ(app.Start(), std::nullopt);
  MainWindow* form = TopLevel<MainWindow>("Form1");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  form->showMinimized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMinimized(); }));
  // The second start asks on the folder's channel, from a process of its own; this one
  // serves meanwhile.
  struct stat folder {};
  ASSERT_EQ(::stat(Path("data").c_str(), &folder), 0);
  std::string channel = InstanceChannelName(folder);
  auto asked = std::async(std::launch::async, [&] { return AskToShow(channel, 2000); });
  while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    QTest::qWait(10);
  EXPECT_TRUE(asked.get());
  EXPECT_FALSE(form->isMinimized());
  EXPECT_TRUE(WaitForActive(form));
}

TEST_F(SnipcardApplicationTest, AStartWhereARunHoldsTheFolderButDoesNotAnswerSaysSo) {
  InstanceLock holder{DataFolder(Path("data"))};
  ASSERT_EQ(holder.Result(), InstanceLock::Outcome::Taken);
  SnipcardApplication& app = Make(Path("data"));
  app.SetHandOverWait(500);
  QString shown;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    shown = box->windowTitle() + u'|';
    for (const QLabel* label : box->findChildren<QLabel*>()) shown += label->text();
    box->close();
  });
  EXPECT_EQ(app.Start(), 1);
  EXPECT_EQ(shown, QStringLiteral("Snipcard|Snipcard is already running in this folder, but it "
                                  "does not answer. This start ends without changing any of "
                                  "its files."));
  EXPECT_FALSE(TopLevel("Form1"));
  EXPECT_EQ(ListDirectory(Path("data")), "");
}

// A run that ends while the next start waits for its answer leaves the folder to that start.
TEST_F(SnipcardApplicationTest, AStartTakesOverWhenTheHolderEndsWhileItWaits) {
  auto holder = std::make_unique<InstanceLock>(DataFolder(Path("data")));
  ASSERT_EQ(holder->Result(), InstanceLock::Outcome::Taken);
  SnipcardApplication& app = Make(Path("data"));
  auto released = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.reset();
  });
  EXPECT_EQ(app.Start(), std::nullopt);
  released.get();
  EXPECT_TRUE(TopLevel("Form1"));
}

// What an older run left as its lock file, of any kind, neither blocks a start nor is
// followed: the start runs and makes nothing beside its own files.
TEST_F(SnipcardApplicationTest, AnOldLockFileOfAnyKindIsLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* listed;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& lock) { ::mkfifo(lock.c_str(), 0644); },
       ".snipcard.lock scard.txt scards.dat"},
      {"a dangling link",
       [this](const std::string& lock) { ::symlink(Path("target").c_str(), lock.c_str()); },
       ".snipcard.lock scard.txt scards.dat"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(Path("data"));
    ::mkdir(Path("data").c_str(), 0755);
    c.make(Path("data/.snipcard.lock"));
    SnipcardApplication& app = Make(Path("data"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(app.Start(), std::nullopt) << c.what;
    EXPECT_LT(clock.elapsed(), 5000) << c.what;
    EXPECT_EQ(ListDirectory(Path("data")), c.listed) << c.what;
    EXPECT_FALSE(Exists(Path("target"))) << c.what;
    app_.reset();
  }
}
