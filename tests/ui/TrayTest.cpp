#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "MainWindowFixture.h"
#include "desktop/AutostartEntry.h"
#include "support/EntryText.h"
#include "ui/DropDownList.h"
#include "ui/EditField.h"
#include "ui/MemoField.h"
#include "ui/TrayMenu.h"
#include "ui/UserSettings.h"

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The main window with the tray's menu, the user's settings and autostart entry in a
// config folder of the test's own.
class TrayTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    previous_config_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_.Path()));
  }
  void TearDown() override {
    menu_.reset();
    MainWindowTest::TearDown();
    qputenv("XDG_CONFIG_HOME", previous_config_);
  }

  MainWindow* StartWithMenu() {
    menu_.reset();
    MainWindow* form = Start();
    menu_ = std::make_unique<TrayMenu>(*form);
    return form;
  }

  // The menu as it is about to show, as a tray opens it.
  QList<QAction*> Open() const {
    Q_EMIT menu_->aboutToShow();
    return menu_->actions();
  }
  // The texts of the menu's title items as it opens, in order.
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (QAction* item : Open()) {
      if (item->isSeparator() || item->objectName() == QStringLiteral("TrayFind")) break;
      titles.push_back(item->text().toStdString());
    }
    return titles;
  }
  QAction* TitleItem(int n) const { return Open().at(n - 1); }
  // The item of the menu as last opened named name.
  QAction* Item(const char* name) const {
    for (QAction* item : menu_->actions())
      if (item->objectName() == QLatin1String(name)) return item;
    return nullptr;
  }

  ScratchDirectory config_;
  QByteArray previous_config_;
  std::unique_ptr<TrayMenu> menu_;
};

TEST(TrayMenuTest, ItemTextShowsATitleAsItIsWithinFortyCharacters) {
  const std::string fifty = "0123456789abcdefghijABCDEFGHIJ0123456789abcdefghij";
  const struct {
    std::string title;
    int number;
    const char* text;  // for Qt's menus
    const char* bus;   // for Qt's own export onto the bus
  } cases[] = {
      {"Signature", 1, "Signature", "Signature"},
      {"", 7, "(entry 7)", "(entry 7)"},
      {"Q&A && more", 2, "Q&&A &&&& more", "&Q&A && more"},
      {"snake_case __init__", 1, "snake_case __init__", "snake__case ____init____"},
      {"_&_", 1, "_&&_", "&__&__"},
      {"tab\there", 1, "tab here", "tab here"},
      {"\u20ac 5 \u0142\u0105cz\u0119 \U0001F600", 1, "\u20ac 5 \u0142\u0105cz\u0119 \U0001F600",
       "\u20ac 5 \u0142\u0105cz\u0119 \U0001F600"},
      {fifty.substr(0, 40), 1, "0123456789abcdefghijABCDEFGHIJ0123456789",
       "0123456789abcdefghijABCDEFGHIJ0123456789"},
      {fifty, 1, "0123456789abcdefghij\u2026123456789abcdefghij",
       "0123456789abcdefghij\u2026123456789abcdefghij"},
      {"&" + fifty, 1, "&&0123456789abcdefghi\u2026123456789abcdefghij",
       "&&0123456789abcdefghi\u2026123456789abcdefghij"},
  };
  for (const auto& c : cases) {
    const QString text = TrayMenu::ItemText(c.title, c.number);
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.title;
    EXPECT_EQ(TrayMenu::ItemText(c.title, c.number, TrayMenu::Labels::QtBus),
              QString::fromUtf8(c.bus))
        << c.title;
    EXPECT_LE(QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")).size(), 40);
  }
}

TEST_F(TrayTest, TheMenuFollowsEveryCommandOnTheBook) {
  PutFile(File("scard.txt"), TextFileOf({{"one", "1"}, {"two", "2"}}));
  StartWithMenu();
  using Titles_ = std::vector<std::string>;
  EXPECT_EQ(Titles(), (Titles_{"one", "two"}));
  const QList<QAction*> rest = menu_->actions().mid(2);
  ASSERT_EQ(rest.size(), 3);
  EXPECT_TRUE(rest[0]->isSeparator());
  EXPECT_EQ(rest[1]->text(), QStringLiteral("&Hide Snipcard"));
  EXPECT_EQ(rest[2]->text(), QStringLiteral("&Quit"));

  // Nothing is made again until the menu opens once more.
  Click(Find(Main::NewButton));  // NEW
  EXPECT_EQ(menu_->actions().size(), 5);
  EXPECT_EQ(Titles(), (Titles_{"one", "two", "(entry 3)"}));
  Find(Main::TitleField)->setText(QStringLiteral("Fish & Chips"));
  Click(Find(Main::SaveButton));  // SAV
  EXPECT_EQ(Titles(), (Titles_{"one", "two", "Fish && Chips"}));
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted text"));
  Click(Find(Main::PasteButton));  // PASTE
  EXPECT_EQ(Titles(), (Titles_{"one", "two", "Fish && Chips", "pasted text"}));
  Click(Find(Main::DeleteButton));  // DEL of the pasted entry
  EXPECT_EQ(Titles(), (Titles_{"one", "two", "Fish && Chips"}));
  Find(Main::UndoDeleteItem)->trigger();
  EXPECT_EQ(Titles(), (Titles_{"one", "two", "Fish && Chips", "pasted text"}));
  // Enter in the title field saves as SAV does.
  Find(Main::TitleField)->setText(QStringLiteral("renamed"));
  QTest::keyClick(Find(Main::TitleField), Qt::Key_Return);
  EXPECT_EQ(Titles(), (Titles_{"one", "two", "Fish && Chips", "renamed"}));
  // Exported by Qt onto the bus, the items are written anew for it.
  menu_->SetLabels(TrayMenu::Labels::QtBus);
  EXPECT_EQ(Titles(), (Titles_{"one", "two", "&Fish & Chips", "renamed"}));
  EXPECT_EQ(menu_->actions().size(), 7);
}

TEST_F(TrayTest, NothingIsMadeBeforeTheMenuOpens) {
  PutFile(File("scard.txt"), TextFileOf({{"one", "1"}, {"two", "2"}}));
  StartWithMenu();
  EXPECT_TRUE(menu_->actions().isEmpty());
  Click(Find(Main::DeleteButton));
  EXPECT_TRUE(menu_->actions().isEmpty());
  EXPECT_EQ(Titles(), std::vector<std::string>{"two"});
}

TEST_F(TrayTest, ALargeBookShowsTheEntriesPickedLastThenTheBooksOrderThenFind) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int n = 1; n <= 40; ++n)
    entries.emplace_back("entry " + std::to_string(n), "body " + std::to_string(n));
  PutFile(File("scard.txt"), TextFileOf(entries));
  MainWindow* form = StartWithMenu();
  auto first = [](int count, std::vector<std::string> titles = {}) {
    for (int n = 1; static_cast<int>(titles.size()) < count; ++n) {
      const std::string title = "entry " + std::to_string(n);
      if (std::find(titles.begin(), titles.end(), title) == titles.end()) titles.push_back(title);
    }
    return titles;
  };
  EXPECT_EQ(Titles(), first(TrayMenu::ShownEntries));
  ASSERT_TRUE(Item("TrayFind"));
  EXPECT_EQ(Item("TrayFind")->text(), QString::fromUtf8("&Find an Entry…"));

  // Picks from the list and from the tray lead, the newest first, each once.
  auto* list = Find(Main::EntryList);
  list->setFocus();
  for (int i = 0; i < 34; ++i) QTest::keyClick(list, Qt::Key_Down);  // to entry 35
  ASSERT_EQ(form->Book().CurrentEntry(), 35);
  TitleItem(5)->trigger();  // the tray's "entry 31", fifth of the picks
  EXPECT_EQ(Titles(),
            first(30, {"entry 31", "entry 35", "entry 34", "entry 33", "entry 32", "entry 30",
                       "entry 29", "entry 28", "entry 27", "entry 26", "entry 25", "entry 24",
                       "entry 23", "entry 22", "entry 21", "entry 20", "entry 19", "entry 18",
                       "entry 17", "entry 16", "entry 15", "entry 14", "entry 13", "entry 12",
                       "entry 11", "entry 10", "entry 9",  "entry 8",  "entry 7",  "entry 6"}));

  // The picks stay the entries they were as others come and go: DEL of entry 35 (shown)
  // drops it, and Undo Delete gives it back, though no longer as one picked.
  Click(Find(Main::DeleteButton));
  std::vector<std::string> titles = Titles();
  ASSERT_EQ(titles.size(), 30u);
  EXPECT_EQ(titles[0], "entry 31");
  EXPECT_EQ(titles[1], "entry 34");
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "entry 35"), 0);
  Find(Main::UndoDeleteItem)->trigger();
  EXPECT_EQ(Titles()[1], "entry 34");
  TitleItem(1)->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("body 31"));

  // Find brings the hidden window forward with the search focused.
  form->hide();
  Open();
  Item("TrayFind")->trigger();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const QWidget* focus = form->focusWidget();
    return focus == list || focus == list->lineEdit();
  }));
}

TEST_F(TrayTest, ATitleOffersItsBodyAsAPickDoesAndLeavesTheWindowAlone) {
  // Line ends, characters of the code page beyond ASCII, a tab inside.
  const std::string body = "first\r\n\tsecond \x80\xa0 line\r\nthird";
  PutFile(File("scard.txt"), TextFileOf({{"one", "1"}, {"many", body}, {"empty", ""}}));
  MainWindow* form = StartWithMenu();

  // What a pick of the entry offers, the tray offers too.
  auto* list = Find(Main::EntryList);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(form->Book().CurrentEntry(), 2);
  const QString picked = QGuiApplication::clipboard()->text();
  EXPECT_EQ(picked, QStringLiteral("first\n\tsecond \u20ac\u00a0 line\nthird"));
  QTest::keyClick(list, Qt::Key_Up);
  ASSERT_EQ(form->Book().CurrentEntry(), 1);

  // Unsaved text in the fields stays, and so does the entry shown; the window stays hidden.
  form->hide();
  Find(Main::TitleField)->setText(QStringLiteral("typed, not saved"));
  QSignalSpy offers(QGuiApplication::clipboard(), &QClipboard::dataChanged);
  TitleItem(2)->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), picked);
  EXPECT_EQ(offers.count(), 1);
  EXPECT_TRUE(form->isHidden());
  EXPECT_EQ(form->Book().CurrentEntry(), 1);
  EXPECT_EQ(Find(Main::TitleField)->text(), QStringLiteral("typed, not saved"));
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_TRUE(boxes_.questions.empty());

  // An empty body leaves the clipboard as it was, as a pick does.
  TitleItem(3)->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), picked);
  EXPECT_EQ(offers.count(), 1);
}

TEST_F(TrayTest, ShowAndHideFollowTheWindowAndQuitEndsTheRun) {
  MainWindow* form = StartWithMenu();
  Open();
  QAction* show = Item("TrayShow");
  ASSERT_TRUE(show);
  EXPECT_EQ(show->text(), QStringLiteral("&Hide Snipcard"));
  show->trigger();
  EXPECT_TRUE(form->isHidden());
  EXPECT_EQ(show->text(), QStringLiteral("&Show Snipcard"));
  EXPECT_EQ(ListDirectory(dir_->Path()), "scard.prf scard.txt scards.dat");  // as a close
  menu_->ToggleWindow();                                                     // the left click
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(show->text(), QStringLiteral("&Hide Snipcard"));
  form->showMinimized();
  EXPECT_TRUE(QTest::qWaitFor([&] { return show->text() == QStringLiteral("&Show Snipcard"); }));
  show->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isMinimized(); }));

  // Quit ends the run even with the option on, asking about unsaved text with the window
  // shown.
  UserSettings().SetKeepInTrayWhenClosed(true);
  form->SetTrayShown(true);
  form->hide();
  Find(Main::TitleField)->setText(QStringLiteral("typed"));
  boxes_.save_answer = SaveAnswer::Discard;
  QSignalSpy closed(form, &MainWindow::closed);
  Item("TrayQuit")->trigger();
  EXPECT_EQ(boxes_.questions.size(), 1u);
  EXPECT_EQ(closed.count(), 1);
}

TEST_F(TrayTest, ClosingHidesOnlyWithTheOptionOnAndATrayThere) {
  const struct {
    bool option, tray;
    bool hides;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    for (const char* way : {"X", "frame", "Exit"}) {
      const bool hides = c.hides && std::string(way) != "Exit";
      SCOPED_TRACE(testing::Message() << way << " option " << c.option << " tray " << c.tray);
      NewFolder();
      UserSettings().SetKeepInTrayWhenClosed(c.option);
      MainWindow* form = Start();
      form->SetTrayShown(c.tray);
      QSignalSpy closed(form, &MainWindow::closed);
      // Typed text is asked about whether the window closes or hides: hidden, it may next end
      // at a logout, where nobody answers. Discarded, it stays in the fields of a hidden window.
      Find(Main::TitleField)->setText(QStringLiteral("typed"));
      boxes_.questions.clear();
      boxes_.save_answer = SaveAnswer::Discard;
      if (std::string(way) == "X")
        Click(Find(Main::ExitButton));
      else if (std::string(way) == "frame")
        form->close();
      else
        Find(Main::ExitItem)->trigger();
      EXPECT_TRUE(form->isHidden());
      EXPECT_EQ(closed.count(), hides ? 0 : 1);
      EXPECT_EQ(boxes_.questions.size(), 1u);
      EXPECT_EQ(ListDirectory(dir_->Path()), "scard.prf scard.txt scards.dat");
      if (hides) {
        EXPECT_EQ(Find(Main::TitleField)->text(), QStringLiteral("typed"));
        // The tray going takes the way back with it: the window comes back.
        form->SetTrayShown(false);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
      }
    }
  }
}

TEST_F(TrayTest, AHideThatSavesTheTypedTextShowsItInTheMenu) {
  for (const char* way : {"frame", "left click", "Hide", "X"}) {
    SCOPED_TRACE(way);
    menu_.reset();
    NewFolder();
    PutFile(File("scard.txt"), TextFileOf({{"one", "1"}, {"two", "2"}}));
    UserSettings().SetKeepInTrayWhenClosed(true);
    MainWindow* form = StartWithMenu();
    form->SetTrayShown(true);
    Find(Main::TitleField)->setText(QStringLiteral("renamed"));
    boxes_.questions.clear();
    boxes_.save_answer = SaveAnswer::Save;
    QSignalSpy changes(form, &MainWindow::bookChanged);
    if (std::string(way) == "frame")
      form->close();
    else if (std::string(way) == "left click")
      menu_->ToggleWindow();
    else if (std::string(way) == "Hide") {
      Open();
      Item("TrayShow")->trigger();
    } else
      Click(Find(Main::ExitButton));
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(boxes_.questions.size(), 1u);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"renamed", "two"}));
    EXPECT_EQ(changes.count(), 1);
  }
}

TEST_F(TrayTest, TheOptionsItemsWriteTheSettingsAndTheAutostartEntry) {
  MainWindow* form = Start();
  auto* options = Find(Main::OptionsMenu);
  auto* keep = Find(Main::KeepInTrayItem);
  auto* login = Find(Main::StartAtLoginItem);
  ASSERT_TRUE(keep->isCheckable() && login->isCheckable());
  Q_EMIT options->aboutToShow();
  EXPECT_FALSE(keep->isChecked());
  EXPECT_FALSE(login->isChecked());
  EXPECT_FALSE(form->KeepsInTray());

  keep->trigger();
  EXPECT_TRUE(UserSettings().KeepInTrayWhenClosed());
  EXPECT_TRUE(form->KeepsInTray());
  const std::string entry = config_.File("autostart/io.github.snipcard.Snipcard.desktop");
  login->trigger();
  EXPECT_TRUE(Exists(entry));
  EXPECT_NE(FileBytes(entry).find(" --autostart\n"), std::string::npos);
  EXPECT_TRUE(login->isChecked());

  // The desktop's own startup settings turn the entry off in the file; the mark follows
  // when the menu opens next.
  PutFile(entry, FileBytes(entry) + "Hidden=true\n");
  Q_EMIT options->aboutToShow();
  EXPECT_FALSE(login->isChecked());
  login->trigger();  // on again: the entry is written anew
  EXPECT_TRUE(AutostartEntry().Enabled());
  login->trigger();
  EXPECT_FALSE(Exists(entry));
  EXPECT_FALSE(login->isChecked());
  keep->trigger();
  EXPECT_FALSE(UserSettings().KeepInTrayWhenClosed());
  EXPECT_TRUE(boxes_.shown.empty());

  // A folder that cannot be made is told, and the mark stays off.
  PutFile(config_.File("autostart-blocker"), "");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_.File("autostart-blocker")));
  Make();
  Find(Main::StartAtLoginItem)->trigger();
  ASSERT_EQ(boxes_.Messages().size(), 1u);
  EXPECT_EQ(boxes_.Messages()[0].rfind("Snipcard cannot write its autostart entry ", 0), 0u);
  EXPECT_FALSE(Find(Main::StartAtLoginItem)->isChecked());
}

TEST(AutostartEntryTest, EnabledReadsTheFileAsDesktopsDo) {
  const std::string head = "[Desktop Entry]\nType=Application\nName=Snipcard\nExec=snipcard\n";
  const struct {
    const char* what;
    std::string text;
    bool enabled;
  } cases[] = {
      {"as written", head, true},
      {"Hidden", head + "Hidden=true\n", false},
      {"Hidden with spaces", head + "Hidden = true\n", false},
      {"not Hidden", head + "Hidden=false\n", true},
      {"turned off by GNOME", head + "X-GNOME-Autostart-enabled=false\n", false},
      {"turned on by GNOME", head + "X-GNOME-Autostart-enabled=true\n", true},
      {"a key of another group", head + "[Desktop Action x]\nHidden=true\n", true},
      {"a value that is no boolean", head + "Hidden=yes\n", true},
      {"a comment", head + "#Hidden=true\n", true},
      {"no entry group", "Hidden=false\n", false},
      {"empty", "", false},
  };
  ScratchDirectory dir;
  for (const auto& c : cases) {
    PutFile(dir.File("entry.desktop"), c.text);
    EXPECT_EQ(AutostartEntry(Q(dir.File("entry.desktop"))).Enabled(), c.enabled) << c.what;
  }
  EXPECT_FALSE(AutostartEntry(Q(dir.File("missing.desktop"))).Enabled());
}

TEST(AutostartEntryTest, EnableWritesAnEntryThatRunsTheLauncherAndDisableRemovesIt) {
  ScratchDirectory dir;
  AutostartEntry entry(Q(dir.File("config/autostart/x.desktop")));
  EXPECT_EQ(entry.Disable(), QString());  // nothing there is fine
  EXPECT_EQ(entry.Enable(QStringLiteral("/opt/my apps/bin/snipcard")), QString());
  const std::string text = FileBytes(dir.File("config/autostart/x.desktop"));
  EXPECT_NE(text.find("\nExec=\"/opt/my apps/bin/snipcard\" --autostart\n"), std::string::npos);
  EXPECT_NE(text.find("\nTryExec=/opt/my apps/bin/snipcard\n"), std::string::npos);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_TRUE(entry.Enabled());
  EXPECT_EQ(entry.Disable(), QString());
  EXPECT_FALSE(Exists(dir.File("config/autostart/x.desktop")));
  EXPECT_FALSE(entry.Enabled());

  const struct {
    const char* program;
    const char* argument;
  } arguments[] = {
      {"/usr/bin/snipcard", "/usr/bin/snipcard"},         {"snipcard", "snipcard"},
      {"/home/a b/snipcard", "\"/home/a b/snipcard\""},   {"/x/100%/snipcard", "/x/100%%/snipcard"},
      {"/x/$HOME\"`\\/s", "\"/x/\\$HOME\\\"\\`\\\\/s\""},
  };
  for (const auto& a : arguments)
    EXPECT_EQ(AutostartEntry::ExecArgument(QString::fromUtf8(a.program)),
              QString::fromUtf8(a.argument))
        << a.program;
  // The value on the key's line escapes its backslashes once more.
  EXPECT_EQ(entry.Enable(QStringLiteral("/x/a\\b")), QString());
  EXPECT_NE(FileBytes(dir.File("config/autostart/x.desktop")).find("\nExec=\"/x/a\\\\\\\\b\" "),
            std::string::npos);
}

// A link in the entry's place, which points where the desktop would never look for it: read as
// no entry, and replaced by the entry itself, the file it names untouched.
TEST(AutostartEntryTest, ALinkInTheEntrysPlaceIsNeverWrittenThrough) {
  ScratchDirectory dir;
  ASSERT_EQ(::mkdir(dir.File("autostart").c_str(), 0700), 0);
  const std::string home = "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n";
  PutFile(dir.File("home-file.txt"), home);
  const std::string path = dir.File("autostart/x.desktop");
  ASSERT_EQ(::symlink("../home-file.txt", path.c_str()), 0);
  AutostartEntry entry(Q(path));
  EXPECT_FALSE(entry.Enabled());
  EXPECT_EQ(entry.Enable(QStringLiteral("/usr/bin/snipcard")), QString());
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_TRUE(entry.Enabled());
  EXPECT_EQ(FileBytes(dir.File("home-file.txt")), home);
  EXPECT_EQ(ListDirectory(dir.File("autostart")), "x.desktop");
}

// Entries written under the app id Snipcard had before become the current one's, once.
TEST(AutostartEntryTest, AnEntryOfTheEarlierNameIsTakenOverOnce) {
  const struct {
    const char* what;
    const char* earlier;  // nullptr: none there
    const char* current;
    const char* after;  // the current entry's text afterwards; nullptr: none
  } cases[] = {
      {"only the earlier one", "[Desktop Entry]\nHidden=true\n", nullptr,
       "[Desktop Entry]\nHidden=true\n"},
      {"both: the current one stays", "[Desktop Entry]\nold\n", "[Desktop Entry]\nnew\n",
       "[Desktop Entry]\nnew\n"},
      {"neither", nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    const std::string earlier = dir.File("local.snipcard.Snipcard.desktop");
    const std::string current = dir.File("io.github.snipcard.Snipcard.desktop");
    if (c.earlier) PutFile(earlier, c.earlier);
    if (c.current) PutFile(current, c.current);
    const AutostartEntry entry(Q(current));
    entry.AdoptEarlierName();
    entry.AdoptEarlierName();
    EXPECT_FALSE(Exists(earlier)) << c.what;
    EXPECT_EQ(Exists(current), c.after != nullptr) << c.what;
    if (c.after) {
      EXPECT_EQ(FileBytes(current), c.after) << c.what;
    }
  }
}

}  // namespace
