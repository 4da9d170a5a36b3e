#include <QTextBrowser>
#include <QToolButton>
#include <sstream>

#include "MainWindowFixture.h"
#include "platform/qt/Help.h"
#include "platform/qt/Screen.h"
#include "ui/About.h"
#include "ui/CommandLine.h"

namespace {

class AboutTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Start();
    about_ = std::make_unique<TFAbout>(form_->Edit1);
    form_->SetAboutWindow(about_.get());
  }
  void TearDown() override {
    HelpCommand(HelpQuit, 0);
    about_.reset();
    MainWindowTest::TearDown();
  }
  std::unique_ptr<TFAbout> about_;
};

}  // namespace

TEST(CentredOffset, CutsHalfPixelsTowardZero) {
  const struct {
    int screen, window, offset;
  } cases[] = {{1023, 392, 315}, {767, 302, 232}, {1024, 392, 316},
               {301, 392, -45},  {302, 302, 0},   {300, 302, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(CentredOffset(c.screen, c.window), c.offset) << c.screen << ' ' << c.window;
}

TEST_F(AboutTest, WindowAsDesigned) {
  TFAbout* about = about_.get();
  EXPECT_TRUE(about->isHidden());
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(about->OuterGeometry(),
            QRect(CentredOffset(ScreenWidth(), 392), CentredOffset(ScreenHeight(), 302), 392, 302));
  EXPECT_EQ(about->Label1->text(), QStringLiteral("Rudazodor Version 1.2"));
  EXPECT_EQ(about->Label1->font().pixelSize(), 16);
  EXPECT_EQ(about->Label1->pos(), QPoint(28, 12));
  EXPECT_EQ(about->Bevel1->geometry(), QRect(24, 44, 333, 53));
  EXPECT_EQ(about->Label2->pos(), QPoint(28, 108));
  EXPECT_EQ(about->Label2->text().count(u'\n'), 4);
  EXPECT_EQ(about->Panel1->geometry(), QRect(28, 200, 333, 5));
  EXPECT_EQ(about->Label3->pos(), QPoint(28, 220));
  EXPECT_EQ(about->Label3->text().count(u'\n'), 1);
  EXPECT_LT(about->Label3->geometry().right(), about->Button1->x());  // no overlap
  EXPECT_EQ(about->Button1->geometry(), QRect(284, 220, 77, 29));
  EXPECT_EQ(about->Button1->text(), QStringLiteral("Done"));
  for (QWidget* w : about->findChildren<QWidget*>()) {
    bool takes_focus = w->focusPolicy() & Qt::TabFocus;
    EXPECT_EQ(takes_focus, w == about->Button1) << w->objectName().toStdString();
  }
  EXPECT_TRUE(about->windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST_F(AboutTest, AboutShowsOneWindowThatDoneHidesAndThatIsNotRecentred) {
  TForm1* form = form_.get();
  form->About2->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowActive(about_.get()));
  EXPECT_TRUE(about_->Button1->hasFocus());
  about_->MoveTo(5, 6);
  form->About2->trigger();
  EXPECT_EQ(form->findChildren<TFAbout*>().size(), 0u);
  EXPECT_EQ(about_->OuterGeometry().topLeft(), QPoint(5, 6));

  form->State.OnTop = true;  // set behind the window's back: only a new activation shows it
  QTest::keyClick(about_->Button1, Qt::Key_Space);
  EXPECT_TRUE(about_->isHidden());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  EXPECT_TRUE(form->Edit1->hasFocus());
  EXPECT_TRUE(form->AlwaysOnTop1->isChecked());  // the activation re-applied the stacking

  form->About2->trigger();
  EXPECT_EQ(about_->OuterGeometry().topLeft(), QPoint(5, 6));
  about_->close();  // from its title bar: hidden, not destroyed
  EXPECT_TRUE(about_->isHidden());
}

TEST_F(AboutTest, HelpIconAndContentsOpenTheContentsPage) {
  TForm1* form = form_.get();
  SetHelpFile("/somewhere/else.hlp");
  Click(form->Image3);
  EXPECT_EQ(HelpFile(), "SNIPCARD.HLP");
  ASSERT_TRUE(HelpViewerWindow());
  EXPECT_TRUE(HelpViewerWindow()->isVisible());
  EXPECT_EQ(HelpViewerPage(), "qrc:/help/index.html");
  auto* browser = HelpViewerWindow()->findChild<QTextBrowser*>();
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Snipcard")));
  EXPECT_TRUE(HelpViewerWindow()->findChild<QToolButton*>(QStringLiteral("Back")));
  EXPECT_TRUE(HelpViewerWindow()->findChild<QToolButton*>(QStringLiteral("Forward")));

  browser->setSource(QUrl(QStringLiteral("qrc:/help/files.html")));
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("scard.txt")));
  SetHelpFile("other");
  form->About1->trigger();
  EXPECT_EQ(HelpFile(), "SNIPCARD.HLP");
  EXPECT_EQ(HelpViewerPage(), "qrc:/help/index.html");
  EXPECT_TRUE(browser->isBackwardAvailable());

  HelpCommand(HelpQuit, 0);
  EXPECT_FALSE(HelpViewerWindow());
}

TEST_F(AboutTest, F1AnywhereInTheWindowOpensTheContentsAndEscClosesAboutAndHelp) {
  TForm1* form = form_.get();
  for (QWidget* w : {static_cast<QWidget*>(form->Memo1), static_cast<QWidget*>(form->Button4),
                     static_cast<QWidget*>(form->ComboBox1)}) {
    SetHelpFile("other");
    w->setFocus();
    QTest::keyClick(w, Qt::Key_F1);
    ASSERT_TRUE(HelpViewerWindow()) << w->objectName().toStdString();
    EXPECT_EQ(HelpFile(), "SNIPCARD.HLP");
    EXPECT_EQ(HelpViewerPage(), "qrc:/help/index.html");
    // Esc in the viewer closes it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(HelpViewerWindow()));
    QTest::keyClick(HelpViewerWindow()->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(HelpViewerWindow()->isVisible());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  }
  form->ShowSmallDisplay();  // the strip keeps its help icon, and F1 with it
  form->Button1->setFocus();
  HelpCommand(HelpQuit, 0);
  QTest::keyClick(form->Button1, Qt::Key_F1);
  EXPECT_TRUE(HelpViewerWindow());
  HelpCommand(HelpQuit, 0);
  form->ShowBigDisplay();

  // Esc hides the About window as "Done" does: the title field has the focus again.
  form->About2->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowActive(about_.get()));
  QTest::keyClick(about_->Button1, Qt::Key_Escape);
  EXPECT_TRUE(about_->isHidden());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  EXPECT_TRUE(form->Edit1->hasFocus());
}

TEST_F(AboutTest, F1InAnOpenMenuAsksForHelp) {
  TForm1* form = form_.get();
  SetHelpFile("/usr/share/snipcard/SNIPCARD.HLP");
  form->Option1->popup(form->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Option1));
  QTest::keyClick(form->Option1, Qt::Key_F1);
  ASSERT_TRUE(HelpViewerWindow());
  EXPECT_EQ(HelpViewerPage(), "qrc:/help/index.html");
  form->Option1->close();
}

TEST(CommandLine, AnswersVersionAndHelpAndIgnoresTheRest) {
  const struct {
    std::vector<const char*> args;
    int code;
    const char* printed;
  } cases[] = {
      {{"snipcard", "--version"}, 0, "Snipcard 1.2.0.0 (product version 1.0.0.0)\n"},
      {{"snipcard", "--help"}, 0, "Usage: snipcard [--version | --help]\n"},
      {{"snipcard"}, -1, ""},
      {{"snipcard", "scard.txt", "-x"}, -1, ""},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(AnswerCommandLine(static_cast<int>(argv.size()), argv.data(), out), c.code);
    EXPECT_EQ(out.str().substr(0, std::string(c.printed).size()), c.printed);
  }
}
