#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

#include "ApplicationFixture.h"
#include "app/InstanceChannel.h"
#include "app/PickAnswer.h"
#include "support/EntryText.h"
#include "support/FakeDesktop.h"
#include "support/Wait.h"
#include "ui/DropDownList.h"
#include "ui/MainWindow.h"
#include "ui/UserSettings.h"

namespace {

const Entries ThreeEntries{
    {"Postal address", "street"}, {"Signature", "regards"}, {"Closing", "bye"}};

// Another program's window, active when the summon comes.
constexpr Desktop::WindowId Editor = 0x4a00007;

// A run of three entries on a fake desktop, summoned from another program's window.
class SummonTest : public ApplicationFixture {
 protected:
  // Makes the run; desktop_ says what the desktop does, and the editor is active.
  SnipcardApplication& Prepare() {
    PutFile(Path("data/scard.txt"), TextFileOf(ThreeEntries));
    auto desktop = std::make_unique<FakeDesktop>();
    desktop_ = desktop.get();
    desktop_->active = Editor;
    desktop_->can_paste = can_paste_;
    desktop_->taken_keys = taken_keys_;
    SnipcardApplication& app = Make(Path("data"));
    app.SetDesktop(std::move(desktop));
    return app;
  }
  // Makes and starts the run; its main window once shown.
  MainWindow* Start() { return Open(Prepare()); }
  static MainWindow* Open(SnipcardApplication& app) {
    if (app.Start() != std::nullopt) return nullptr;
    auto* form = TopLevel<MainWindow>("Form1");
    if (form && !QTest::qWaitForWindowExposed(form)) return nullptr;
    return form;
  }

  static void PutFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  // Types text into the entry list's field and chooses the first match with Enter.
  static void ChooseTyped(MainWindow* form, const QString& text) {
    auto* list = Find(form, Main::EntryList);
    ASSERT_TRUE(list);
    ASSERT_TRUE(WaitUntil([&] { return list->lineEdit()->hasFocus(); }));
    QTest::keyClicks(list->lineEdit(), text);
    ASSERT_TRUE(WaitUntil([&] { return list->MatchPopup()->isVisible(); }));
    QTest::keyClick(list->MatchPopup(), Qt::Key_Return);
  }

  bool can_paste_ = true;
  QStringList taken_keys_;
  FakeDesktop* desktop_ = nullptr;
};

}  // namespace

// A pick request on the channel brings the window forward with the launcher's token and
// startup id; the entry chosen then goes on the clipboard, the editor gets the focus back and
// the paste is typed into it, once, only after it is active again.
TEST_F(SummonTest, APickBringsTheWindowForwardAndPastesTheChosenBodyIntoTheWindowBefore) {
  MainWindow* form = Start();
  ASSERT_TRUE(form);
  const ChannelAnswer answer = Ask({"pick", "token-1", "launch_TIME42"});
  ASSERT_EQ(answer.status, ChannelAnswer::Status::Answered);
  ASSERT_EQ(desktop_->brought_forward.size(), 1u);
  EXPECT_EQ(desktop_->brought_forward[0], form);
  EXPECT_EQ(desktop_->requests[0].activation_token, "token-1");
  EXPECT_EQ(desktop_->requests[0].startup_id, "launch_TIME42");
  EXPECT_TRUE(form->Summoned());
  EXPECT_TRUE(desktop_->pasted_into.empty());

  ChooseTyped(form, QStringLiteral("sig"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("regards"));
  EXPECT_EQ(desktop_->activated, std::vector<Desktop::WindowId>{Editor});
  ASSERT_TRUE(WaitUntil([&] { return !desktop_->pasted_into.empty(); }));
  QTest::qWait(100);
  EXPECT_EQ(desktop_->pasted_into, std::vector<Desktop::WindowId>{Editor});
  EXPECT_FALSE(form->Summoned());
}

// A pick is answered once the window is active, and --pick ends with 0; where the desktop keeps
// the window back, the answer says so after the wait and --pick ends with its own exit code and
// a message, while the window stays summoned for the user to reach.
TEST_F(SummonTest, APickIsAnsweredWhenTheWindowIsForwardOrSaysTheDesktopKeptItBack) {
  const struct {
    const char* what;
    bool comes_forward;
    const char* answer;
    int exit_code;
  } cases[] = {
      {"a desktop that brings it forward", true, ShownAnswer, 0},
      {"a desktop that keeps it back", false, NotForwardAnswer, NotBroughtForward},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SnipcardApplication& app = Prepare();
    desktop_->comes_forward = c.comes_forward;
    MainWindow* form = Open(app);
    ASSERT_TRUE(form);
    const ChannelAnswer answer = Ask({"pick", "", ""});
    ASSERT_EQ(answer.status, ChannelAnswer::Status::Answered);
    EXPECT_EQ(answer.words, ChannelWords{c.answer});
    std::ostringstream told;
    EXPECT_EQ(PickExitCode(answer.words, told), c.exit_code);
    EXPECT_EQ(told.str().empty(), c.comes_forward) << told.str();
    EXPECT_TRUE(form->Summoned());
    app_.reset();
  }
}

// The paste is typed only for a body the pick offered, with the option on, where the desktop
// can type; the focus goes back to the editor in every case.
TEST_F(SummonTest, ThePasteFollowsOnlyAChoiceWithTheOptionOnWhereTheDesktopCanType) {
  const struct {
    const char* what;
    bool option, can_paste, escape;
    bool pasted;
  } cases[] = {
      {"a choice", true, true, false, true},
      {"Esc", true, true, true, false},
      {"the option off", false, true, false, false},
      {"a desktop that cannot type", true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UserSettings().SetPasteIntoPreviousProgram(c.option);
    can_paste_ = c.can_paste;
    MainWindow* form = Start();
    ASSERT_TRUE(form);
    desktop_->PressShortcut(1234);
    ASSERT_EQ(desktop_->requests.size(), 1u);
    EXPECT_EQ(desktop_->requests[0].time, 1234u);
    ASSERT_TRUE(form->Summoned());
    if (c.escape) {
      auto* list = Find(form, Main::EntryList);
      ASSERT_TRUE(WaitUntil([&] { return list->lineEdit()->hasFocus(); }));
      QTest::keyClick(list->lineEdit(), Qt::Key_Escape);
    } else {
      ChooseTyped(form, QStringLiteral("clos"));
    }
    EXPECT_FALSE(form->Summoned());
    EXPECT_EQ(desktop_->activated, std::vector<Desktop::WindowId>{Editor});
    if (c.pasted)
      EXPECT_TRUE(WaitUntil([&] { return desktop_->pasted_into.size() == 1; }));
    else
      EXPECT_FALSE(WaitUntil([&] { return !desktop_->pasted_into.empty(); }, 300));
    app_.reset();
  }
}

// A summon while a window the desktop names as ours is active (a compositor that knows this
// program only by its app id) comes from no other program: nothing gets the focus back and
// nothing is pasted.
TEST_F(SummonTest, ASummonFromAWindowOfOursHandsNothingBack) {
  MainWindow* form = Start();
  ASSERT_TRUE(form);
  constexpr Desktop::WindowId OurToplevel = 0x77;
  desktop_->own = {OurToplevel};
  desktop_->active = OurToplevel;
  desktop_->PressShortcut();
  ASSERT_TRUE(form->Summoned());
  ChooseTyped(form, QStringLiteral("sig"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("regards"));
  EXPECT_TRUE(desktop_->activated.empty());
  EXPECT_FALSE(WaitUntil([&] { return !desktop_->pasted_into.empty(); }, 300));
}

// The key of the user's settings is asked for at start; one that another program holds is
// told in a box that names it.
TEST_F(SummonTest, TheShortcutIsAskedForAtStartAndATakenOneIsTold) {
  const QString keys = UserSettings().Shortcut();
  taken_keys_ = {keys};
  // The box waits for an answer in a loop of its own, perhaps before the start is over: it is
  // read and closed from there.
  SnipcardApplication& app = Prepare();
  QString told;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      told = box->text();
      box->reject();
    }
  });
  poll.start(10);
  MainWindow* form = Open(app);
  ASSERT_TRUE(form);
  EXPECT_EQ(desktop_->shortcuts, QStringList{keys});
  ASSERT_TRUE(WaitUntil([&] { return !told.isEmpty(); }));
  EXPECT_TRUE(told.contains(
      QKeySequence(keys, QKeySequence::PortableText).toString(QKeySequence::NativeText)))
      << told.toStdString();
}

// What the desktop granted for the paste is kept in the user's settings and shown to the
// desktop at the next start, so that it asks the user once; a grant given later replaces it.
TEST_F(SummonTest, ThePasteGrantIsKeptForTheNextStart) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(desktop_->paste_grants, QStringList{QString()});
  desktop_->GrantPaste(QStringLiteral("restore-1"));
  app_.reset();

  ASSERT_TRUE(Start());
  EXPECT_EQ(desktop_->paste_grants, QStringList{QStringLiteral("restore-1")});
  desktop_->GrantPaste(QStringLiteral("restore-2"));
  EXPECT_EQ(UserSettings().PasteGrant(), QStringLiteral("restore-2"));
}
