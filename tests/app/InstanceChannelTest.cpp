#include "app/InstanceChannel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>

#include "support/ScratchDirectory.h"

namespace {

// The channels of these tests live in their own scratch folder, given as XDG_RUNTIME_DIR.
// The running side serves in the event loop of an application object of the test's own.
class InstanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    previous_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir_.Path()));
    name_ = InstanceChannelName(QStringLiteral("/home/user/.local/share/snipcard"));
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", previous_); }

  // Asks on another thread, as a second start would, while this one serves.
  bool Ask(int timeout_ms) {
    auto asked = std::async(std::launch::async, [&] { return AskToShow(name_, timeout_ms); });
    while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      QTest::qWait(10);
    return asked.get();
  }

  char program_[9] = "snipcard";
  char* argv_[2] = {program_, nullptr};
  int argc_ = 1;
  std::unique_ptr<QCoreApplication> app_;
  ScratchDirectory dir_;
  QByteArray previous_;
  QString name_;
};

}  // namespace

TEST_F(InstanceChannelTest, NamedAfterTheFolderShortAndInTheRuntimeFolder) {
  EXPECT_EQ(InstanceChannelName(QStringLiteral("/home/user/.local/share/snipcard")), name_);
  EXPECT_NE(InstanceChannelName(QStringLiteral("/home/user/other")), name_);
  EXPECT_EQ(QFileInfo(name_).path().toStdString(), dir_.Path());
  EXPECT_LE(QFileInfo(name_).fileName().size(), 30);
}

TEST_F(InstanceChannelTest, ARequestIsServedAndAnswered) {
  int requests = 0;
  InstanceServer server(name_, [&] { ++requests; });
  ASSERT_TRUE(server.Listening());
  EXPECT_TRUE(Ask(2000));
  EXPECT_TRUE(Ask(2000));
  EXPECT_EQ(requests, 2);
}

TEST_F(InstanceChannelTest, NoAnswerWithinTheTimeWhenNoOneListens) {
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(Ask(300));
  EXPECT_GE(clock.elapsed(), 300);
  EXPECT_LT(clock.elapsed(), 1500);
}

TEST_F(InstanceChannelTest, ARunStillStartingIsWaitedFor) {
  int requests = 0;
  auto asked = std::async(std::launch::async, [&] { return AskToShow(name_, 2000); });
  QTest::qWait(300);
  InstanceServer server(name_, [&] { ++requests; });
  while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    QTest::qWait(10);
  EXPECT_TRUE(asked.get());
  EXPECT_EQ(requests, 1);
}

TEST_F(InstanceChannelTest, ASocketLeftByAnEndedRunIsReplaced) {
  // A socket file with no one behind it, as a killed run leaves it.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, name_.toLocal8Bit().constData(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(QFileInfo::exists(name_));

  int requests = 0;
  InstanceServer server(name_, [&] { ++requests; });
  EXPECT_TRUE(server.Listening());
  EXPECT_TRUE(Ask(2000));
  EXPECT_EQ(requests, 1);
}
