#include <QClipboard>
#include <QGuiApplication>
#include <chrono>
#include <fstream>
#include <future>

#include "ApplicationFixture.h"
#include "app/EntryCommand.h"
#include "app/InstanceChannel.h"
#include "support/EntryText.h"
#include "support/FakeDesktop.h"
#include "support/Wait.h"
#include "ui/MainWindow.h"

namespace {

const Entries ThreeEntries{
    {"Postal address", "street"}, {"Signature", "regards"}, {"Closing", "bye"}};

// The requests of --list, --print and --copy to a run that holds the folder.
class ChannelRequestsTest : public ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    std::ofstream(Path("data/scard.txt"), std::ios::binary) << TextFileOf(ThreeEntries);
    SnipcardApplication& app = Make(Path("data"));
    app.SetDesktop(std::make_unique<FakeDesktop>());
    ASSERT_EQ(app.Start(), std::nullopt);
    form_ = TopLevel<MainWindow>("Form1");
    ASSERT_TRUE(form_);
  }

  MainWindow* form_ = nullptr;
};

}  // namespace

// Each request is answered "done" with the exit code, the output and the error text, from
// the book as the running window holds it.
TEST_F(ChannelRequestsTest, ListPrintAndCopyAreAnsweredFromTheRunningBook) {
  const struct {
    ChannelWords request;
    int code;
    std::string out;
    bool err;
  } cases[] = {
      {{"list", ""}, 0, "1\tPostal address\n2\tSignature\n3\tClosing\n", false},
      {{"print", "sign"}, 0, "regards", false},
      {{"print", "CLOSING"}, 0, "bye", false},
      {{"print", "nothing like it"}, NoSuchEntry, "", true},
      {{"print", "s"}, NoSuchEntry, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request[0] + " " + c.request[1]);
    const ChannelAnswer answer = Ask(c.request);
    ASSERT_EQ(answer.status, ChannelAnswer::Status::Answered);
    ASSERT_EQ(answer.words.size(), 4u);
    EXPECT_EQ(answer.words[0], "done");
    EXPECT_EQ(answer.words[1], std::to_string(c.code));
    EXPECT_EQ(answer.words[2], c.out);
    EXPECT_EQ(!answer.words[3].empty(), c.err) << answer.words[3];
  }
}

// --copy puts the body on the clipboard as a pick from the tray does, and leaves the window
// showing the entry it showed.
TEST_F(ChannelRequestsTest, CopyPutsTheBodyOnTheClipboardAndLeavesTheWindowAsItWas) {
  const int shown = form_->Book().CurrentEntry();
  const ChannelAnswer answer = Ask({"copy", "closing"});
  ASSERT_EQ(answer.status, ChannelAnswer::Status::Answered);
  EXPECT_EQ(answer.words.at(1), "0");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bye"));
  EXPECT_EQ(form_->Book().CurrentEntry(), shown);
}
