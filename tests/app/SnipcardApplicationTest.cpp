/*
 * Tests that drive the whole application object over a data folder in a scratch directory: its
 * start, its run, its end by the main window or by a termination signal, its windows, and the
 * hand-over to a run already holding the folder. Each test builds the application with the
 * fixture's Make and calls either Start, whose empty result means the window is up and 1 means the
 * start ended, or Run, which returns the exit code once the event loop ends. Results are read from
 * top-level widgets found by object name and from listings of the folders, so any file written
 * anywhere shows.
 */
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

#include "ApplicationFixture.h"
#include "app/InstanceChannel.h"
#include "platform/DataFolder.h"
#include "platform/InstanceLock.h"
#include "support/ScratchDirectory.h"
#include "ui/Designed.h"
#include "ui/MainWindow.h"
#include "ui/UserSettings.h"

TEST_F(SnipcardApplicationTest, TheFilesAreKeptInTheDataFolderAndNowhereElse) {
  SnipcardApplication& app = Make(Path("data"));
  ASSERT_EQ(app.Start(), std::nullopt);
  MainWindow* form = TopLevel<MainWindow>("Form1");
  ASSERT_TRUE(form);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
  // While the window is open only the two data files exist; the preferences file scard.prf appears
  // only once the window has closed.
  EXPECT_EQ(ListDirectory(Path("data")), "scard.txt scards.dat");
  form->close();
  EXPECT_EQ(ListDirectory(Path("data")), "scard.prf scard.txt scards.dat");
  // The scratch directory holds nothing beyond the data folder and the runtime folder, so nothing
  // was written beside them.
  EXPECT_EQ(ListDirectory(dir_.Path()), "data runtime");
}

TEST_F(SnipcardApplicationTest, RunEndsWhenTheMainWindowCloses) {
  SnipcardApplication& app = Make(Path("data"));
  // A zero-delay timer fires only once Run's event loop is going, so the window is closed from
  // inside the run, and Run returning 0 shows that closing it ends the loop.
  QTimer::singleShot(0, [] {
    if (QWidget* form = TopLevel("Form1")) form->close();
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path("data/scard.prf"))));
}

TEST_F(SnipcardApplicationTest, ATerminationSignalClosesAsTheUserDoesWithoutAsking) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // Drops the previous round's application before the next is made for the next signal, each
    // with a folder of its own.
    app_.reset();
    std::string folder = Path("data" + std::to_string(signal));
    ::mkdir(folder.c_str(), 0755);
    SnipcardApplication& app = Make(folder);
    bool asked = false;
    // Text is typed into the title and the signal raised from inside the loop; scard.txt must not
    // contain it afterwards, so the signal ends the run without saving the pending edit and
    // without a question.
    QTimer::singleShot(0, [&] {
      auto* title = FindIn(*TopLevel("Form1"), Main::TitleField);
      QTest::keyClicks(title, QStringLiteral("typed, never saved"));
      std::raise(signal);
    });
    // Nobody may be there to answer a box: one that shows is a failure, and is closed.
    QTimer watch;
    // Polls every 20 ms for any modal box; should one show, it is noted and closed so that Run
    // cannot hang on it.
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
  // Read only once the last application is gone: the SIGTERM handler is back at its default, so
  // catching signals lasts only as long as a run.
  EXPECT_EQ(action.sa_handler, SIG_DFL);
}

TEST_F(SnipcardApplicationTest, AStartAtLoginWaitsForATrayOnlyWithKeepInTrayOn) {
  // With keep in tray off the window shows at once; with it on it stays hidden for the 300 ms tray
  // wait, then shows because no tray appears in the test.
  for (bool keep : {false, true}) {
    app_.reset();
    std::string folder = Path(keep ? "kept" : "shown");
    ::mkdir(folder.c_str(), 0755);
    // Written to the configuration file before Make, so that the start reads the setting.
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
  // The listing is unchanged: the missing folder is not created, and nothing else is made in its
  // place.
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
    // Esc goes to whichever widget in the viewer has the focus, or to the viewer itself when none
    // has.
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
  // The window is moved, then shown again by a second trigger: its position must survive being
  // shown again.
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
  // However often it was triggered, exactly one top-level widget named FAbout exists, so each
  // trigger reuses the same window.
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
  // The name is derived from the folder's stat, as the running server derives its own; the ask
  // runs on another thread while this thread's event loop serves the request.
  std::string channel = InstanceChannelName(folder);
  auto asked = std::async(std::launch::async, [&] { return AskToShow(channel, 2000); });
  while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    QTest::qWait(10);
  EXPECT_TRUE(asked.get());
  EXPECT_FALSE(form->isMinimized());
  EXPECT_TRUE(WaitForActive(form));
}

TEST_F(SnipcardApplicationTest, AStartWhereARunHoldsTheFolderButDoesNotAnswerSaysSo) {
  // The lock is held but no channel is served, so the start's ask gets no answer and gives up
  // after the 500 ms hand-over wait.
  InstanceLock holder{DataFolder(Path("data"))};
  ASSERT_EQ(holder.Result(), InstanceLock::Outcome::Taken);
  SnipcardApplication& app = Make(Path("data"));
  app.SetHandOverWait(500);
  QString shown;
  // This timer fires inside the modal box's own event loop during Start; it records the title, a
  // bar, then every label's text, and closes the box.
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
  // An empty listing: the refused start wrote nothing into the folder, not even a lock file.
  EXPECT_EQ(ListDirectory(Path("data")), "");
}

// A run that ends while the next start waits for its answer leaves the folder to that start.
TEST_F(SnipcardApplicationTest, AStartTakesOverWhenTheHolderEndsWhileItWaits) {
  auto holder = std::make_unique<InstanceLock>(DataFolder(Path("data")));
  ASSERT_EQ(holder->Result(), InstanceLock::Outcome::Taken);
  SnipcardApplication& app = Make(Path("data"));
  // The lock is released 300 ms into the start on another thread; Start still succeeds, so it
  // keeps waiting and then takes the folder itself.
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
  // A FIFO would block a plain open for reading, which the 5000 ms bound catches; for the dangling
  // link, target must still not exist afterwards, so the link was not followed to create it.
  const Case cases[] = {
      {"a FIFO", [](const std::string& lock) { ::mkfifo(lock.c_str(), 0644); },
       ".snipcard.lock scard.txt scards.dat"},
      {"a dangling link",
       [this](const std::string& lock) { ::symlink(Path("target").c_str(), lock.c_str()); },
       ".snipcard.lock scard.txt scards.dat"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh, empty data folder.
    std::filesystem::remove_all(Path("data"));
    ::mkdir(Path("data").c_str(), 0755);
    c.make(Path("data/.snipcard.lock"));
    SnipcardApplication& app = Make(Path("data"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(app.Start(), std::nullopt) << c.what;
    EXPECT_LT(clock.elapsed(), 5000) << c.what;
    // The old lock entry is still listed: it is left in place rather than removed or replaced.
    EXPECT_EQ(ListDirectory(Path("data")), c.listed) << c.what;
    EXPECT_FALSE(Exists(Path("target"))) << c.what;
    app_.reset();
  }
}
