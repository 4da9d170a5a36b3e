#include "app/InstanceChannel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "support/ScratchDirectory.h"

namespace {

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

// Connects the socket fd to path.
bool ConnectTo(int fd, const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// A client of the test's own: connected to path, or -1.
int Connect(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (ConnectTo(fd, path)) return fd;
  ::close(fd);
  return -1;
}

// What the server sends on fd up to the end of a line or of the connection, within three
// seconds; this thread's event loop serves meanwhile.
std::string AnswerOn(int fd) {
  std::string got;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 3000) {
    char buffer[256];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) break;
    if (n < 0) {
      QTest::qWait(5);
      continue;
    }
    got.append(buffer, static_cast<size_t>(n));
    if (got.back() == '\n') break;
  }
  return got;
}

// True once the server has closed fd: a read sees the end or a reset.
bool ClosedByServer(int fd) {
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, 0) != 1) return false;
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// The channels of these tests live in places of their own in a scratch folder. The running
// side serves in the event loop of an application object of the test's own.
class InstanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    ASSERT_EQ(::mkdir(dir_.File("runtime").c_str(), 0700), 0);
    places_ = {dir_.File("runtime"), dir_.File("fallback"), {}};
    name_ = InstanceChannelName(StatOf(dir_.Path()));
  }

  std::string Socket() const { return places_.runtime + '/' + name_; }

  // Asks on another thread, as a second start would, while this one serves.
  bool Ask(int timeout_ms) {
    auto asked = std::async(std::launch::async,
                            [&] { return AskToShow(name_, timeout_ms, Always, places_); });
    while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      QTest::qWait(10);
    return asked.get();
  }

  static bool Always() { return true; }
  static bool Never() { return false; }

  char program_[9] = "snipcard";
  char* argv_[2] = {program_, nullptr};
  int argc_ = 1;
  std::unique_ptr<QCoreApplication> app_;
  ScratchDirectory dir_;
  ChannelPlaces places_;
  std::string name_;
};

}  // namespace

TEST_F(InstanceChannelTest, NamedAfterTheFolderWhicheverPathLeadsToIt) {
  ASSERT_EQ(::mkdir(dir_.File("data").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir_.File("other").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("data", dir_.File("link").c_str()), 0);
  std::string name = InstanceChannelName(StatOf(dir_.File("data")));
  EXPECT_EQ(InstanceChannelName(StatOf(dir_.File("link"))), name);
  EXPECT_EQ(InstanceChannelName(StatOf(dir_.File("data/."))), name);
  ASSERT_EQ(std::rename(dir_.File("data").c_str(), dir_.File("renamed").c_str()), 0);
  EXPECT_EQ(InstanceChannelName(StatOf(dir_.File("renamed"))), name);
  EXPECT_NE(InstanceChannelName(StatOf(dir_.File("other"))), name);
  EXPECT_LE(name.size(), 50u);
}

// The runtime folder serves only when nobody else can make anything in it; the fallback is
// made private, and refused when it is not this user's private folder.
TEST_F(InstanceChannelTest, TheSocketFolderIsOneOnlyTheUserCanMakeThingsIn) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void(const std::string& runtime, const std::string& fallback)> make;
    const char* expected;  // "runtime", "fallback" or "" for none
    bool needs_root = false;
  };
  const Case cases[] = {
      {"a private runtime folder", [](auto& r, auto&) { ::mkdir(r.c_str(), 0700); }, "runtime"},
      {"no runtime folder", [](auto&, auto&) {}, "fallback"},
      {"a runtime folder others can write",
       [](auto& r, auto&) {
         ::mkdir(r.c_str(), 0700);
         ::chmod(r.c_str(), 0777);
       },
       "fallback"},
      {"a link as the runtime folder",
       [](auto& r, auto& f) {
         ::mkdir(f.c_str(), 0700);
         ::symlink(f.c_str(), r.c_str());
       },
       "fallback"},
      {"a runtime folder of another user",
       [](auto& r, auto&) {
         ::mkdir(r.c_str(), 0700);
         [[maybe_unused]] int ignored = ::chown(r.c_str(), 65534, 65534);
       },
       "fallback", true},
      {"a fallback others can write",
       [](auto&, auto& f) {
         ::mkdir(f.c_str(), 0700);
         ::chmod(f.c_str(), 0733);
       },
       ""},
      {"a fallback of another user, as one made first by someone else",
       [](auto&, auto& f) {
         ::mkdir(f.c_str(), 0700);
         [[maybe_unused]] int ignored = ::chown(f.c_str(), 65534, 65534);
       },
       "", true},
      {"a link as the fallback",
       [](auto& r, auto& f) {
         ::mkdir((r + "x").c_str(), 0700);
         ::symlink((r + "x").c_str(), f.c_str());
       },
       ""},
      {"a file as the fallback", [](auto&, auto& f) { PutFile(f, ""); }, ""},
  };
  for (const Case& c : cases) {
    if (c.needs_root && !root) continue;
    ScratchDirectory dir;
    ChannelPlaces places{dir.File("runtime"), dir.File("fallback"), {}};
    c.make(places.runtime, places.fallback);
    std::string why;
    std::string folder = ChannelFolder(places, &why);
    std::string expected = *c.expected ? dir.File(c.expected) : "";
    EXPECT_EQ(folder, expected) << c.what;
    EXPECT_EQ(why.empty(), !expected.empty()) << c.what << ": " << why;
    if (expected == places.fallback) {
      struct stat info {};
      ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
    }
    // Refused places make no server either: it says why.
    if (expected.empty()) {
      InstanceServer server("snipcard-x", std::function<void()>(), places);
      EXPECT_FALSE(server.Listening()) << c.what;
      EXPECT_FALSE(server.Problem().empty()) << c.what;
    }
  }
}

TEST_F(InstanceChannelTest, ARequestIsServedAndAnswered) {
  int requests = 0;
  {
    InstanceServer server(
        name_, [&] { ++requests; }, places_);
    ASSERT_TRUE(server.Listening()) << server.Problem();
    EXPECT_TRUE(Ask(2000));
    EXPECT_TRUE(Ask(2000));
    EXPECT_EQ(requests, 2);
    struct stat info {};
    ASSERT_EQ(::lstat(Socket().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  EXPECT_FALSE(Exists(Socket()));  // an ended server takes its socket with it
}

// Any bytes travel in a word, and what is not a line of words is refused.
TEST(ChannelLine, WordsComeBackAsTheyWentAndOtherLinesAreRefused) {
  const std::vector<ChannelWords> round_trips = {
      {"show"},
      {"print", "two words"},
      {"copy", ""},
      {"done", "3", "line one\nline two\r\n", "100% \t tab"},
      {"print", std::string("nul\0byte", 8), "\x7f\xfc\xc3\xbc"},
      {"", ""},
  };
  for (const ChannelWords& words : round_trips) {
    const std::string line = EncodeChannelLine(words);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(DecodeChannelLine(std::string_view(line).substr(0, line.size() - 1)), words) << line;
  }
  EXPECT_EQ(EncodeChannelLine({"print", "a b%"}), "print a%20b%25\n");
  for (const char* refused : {"", "a  b", "a ", " a", "a%2", "a%zz", "a\tb", "a\rb", "%%"})
    EXPECT_EQ(DecodeChannelLine(refused), std::nullopt) << refused;
}

// A request of words reaches the handler as sent, and its answer comes back; the longest
// request is served, a longer one dropped, and a handler's empty answer is no answer.
TEST_F(InstanceChannelTest, RequestsOfWordsAreServedUpToTheirLimit) {
  std::vector<ChannelWords> seen;
  auto server = std::make_unique<InstanceServer>(
      name_,
      [&](const ChannelWords& request) -> ChannelWords {
        seen.push_back(request);
        if (request.front() == "silent") return {};
        // The list of a large book: far more than the socket's buffer holds.
        if (request.front() == "list") return {"done", "0", std::string(3 << 20, 'L'), ""};
        return {"done", "0", request.back(), ""};
      },
      places_);
  ASSERT_TRUE(server->Listening());
  auto ask = [&](const ChannelWords& request) {
    auto asked = std::async(std::launch::async,
                            [&] { return AskInstance(name_, request, 3000, Never, places_); });
    while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      QTest::qWait(10);
    return asked.get();
  };
  const std::string name =
      "Gr\xc3\xbc\xc3\x9f"
      "e\n #1";
  ChannelAnswer answer = ask({"print", name});
  EXPECT_EQ(answer.status, ChannelAnswer::Status::Answered);
  EXPECT_EQ(answer.words, (ChannelWords{"done", "0", name, ""}));
  // The line of the longest request is 64 KiB with its LF.
  const std::string longest(64 * 1024 - 1 - 6, 'x');
  answer = ask({"print", longest});
  ASSERT_EQ(answer.words.size(), 4u);
  EXPECT_TRUE(answer.words[2] == longest);
  answer = ask({"list"});
  ASSERT_EQ(answer.words.size(), 4u);
  EXPECT_EQ(answer.words[2].size(), 3u << 20);
  seen.clear();
  EXPECT_EQ(ask({"print", longest + "x"}).status, ChannelAnswer::Status::NoOne);
  EXPECT_EQ(ask({"silent"}).status, ChannelAnswer::Status::NoOne);
  EXPECT_EQ(seen.size(), 1u);  // the silent one; the long one never reached the handler
  EXPECT_TRUE(seen.back() == ChannelWords{"silent"});

  // A server that only shows answers "show" and drops every other request.
  int shown = 0;
  server.reset();
  server = std::make_unique<InstanceServer>(
      name_, [&] { ++shown; }, places_);
  EXPECT_TRUE(Ask(2000));
  EXPECT_EQ(ask({"pick", "", ""}).status, ChannelAnswer::Status::NoOne);
  EXPECT_EQ(shown, 1);
}

TEST_F(InstanceChannelTest, NoAnswerWithinTheTimeWhenNoOneListens) {
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(Ask(300));
  EXPECT_GE(clock.elapsed(), 300);
  EXPECT_LT(clock.elapsed(), 1500);
  // Told to stop trying, it gives up after the first attempt.
  clock.restart();
  EXPECT_FALSE(AskToShow(
      name_, 5000, [] { return false; }, places_));
  EXPECT_LT(clock.elapsed(), 1000);
}

// The running one may not listen yet, or listen but not serve yet (its event loop not
// running, as while it reads a large book): the second start waits for either.
TEST_F(InstanceChannelTest, ARunStillStartingIsWaitedFor) {
  int requests = 0;
  auto asked =
      std::async(std::launch::async, [&] { return AskToShow(name_, 10000, Always, places_); });
  QTest::qWait(300);
  InstanceServer server(
      name_, [&] { ++requests; }, places_);
  QThread::msleep(2500);
  while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    QTest::qWait(10);
  EXPECT_TRUE(asked.get());
  EXPECT_EQ(requests, 1);
}

TEST_F(InstanceChannelTest, WhateverLiesAtTheSocketPathMakesWay) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a socket an ended run left",
       [](const std::string& path) {
         int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       }},
      {"an empty folder", [](const std::string& path) { ::mkdir(path.c_str(), 0700); }},
      {"a folder with a file in it",
       [](const std::string& path) {
         ::mkdir(path.c_str(), 0700);
         PutFile(path + "/kept", "kept");
       }},
      {"a file", [](const std::string& path) { PutFile(path, "x"); }},
  };
  for (const Case& c : cases) {
    c.make(Socket());
    int requests = 0;
    InstanceServer server(
        name_, [&] { ++requests; }, places_);
    EXPECT_TRUE(server.Listening()) << c.what << ": " << server.Problem();
    EXPECT_TRUE(Ask(2000)) << c.what;
    EXPECT_EQ(requests, 1) << c.what;
  }
  // The folder with a file in it was kept, aside.
  std::string listed = ListDirectory(places_.runtime);
  EXPECT_NE(listed.find(name_ + ".moved-"), std::string::npos) << listed;
}

TEST_F(InstanceChannelTest, ASocketRemovedOrAPlaceRefusedAtFirstIsListenedOnAgain) {
  ASSERT_EQ(::chmod(places_.runtime.c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(places_.fallback.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(places_.fallback.c_str(), 0777), 0);
  int requests = 0;
  InstanceServer server(
      name_, [&] { ++requests; }, places_);
  EXPECT_FALSE(server.Listening());
  ASSERT_EQ(::chmod(places_.runtime.c_str(), 0700), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.Listening(); }, 5000));
  EXPECT_TRUE(Ask(2000));
  // A clean-up tool removes the socket: it is made again.
  ASSERT_EQ(::unlink(Socket().c_str()), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Exists(Socket()); }, 5000));
  EXPECT_TRUE(Ask(2000));
  EXPECT_EQ(requests, 2);
}

// One connection carries one short request, and no client can keep the server's memory
// or its connections.
TEST_F(InstanceChannelTest, ALongOrSilentOrSecondRequestIsDroppedUnserved) {
  int requests = 0;
  InstanceServer server(
      name_, [&] { ++requests; }, places_);
  ASSERT_TRUE(server.Listening());

  // A line without end: the connection is dropped once it is past the longest request.
  int endless = Connect(Socket());
  ASSERT_GE(endless, 0);
  std::string chunk(1024, 'x');
  size_t sent = 0;
  QElapsedTimer clock;
  clock.start();
  while (!ClosedByServer(endless) && clock.elapsed() < 5000) {
    ssize_t n = ::send(endless, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN) break;  // reset by the server
    if (n > 0) sent += static_cast<size_t>(n);
    QTest::qWait(5);
  }
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_LT(sent, 1024u * 1024u);
  ::close(endless);

  // A request with more after it, and two requests on one connection.
  for (const std::string& bytes : {std::string("show\nshow\n"), std::string("show\nx")}) {
    int fd = Connect(Socket());
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ClosedByServer(fd); }, 3000));
    ::close(fd);
  }
  EXPECT_EQ(requests, 0);

  // Silent connections: only a few are kept, each for two seconds at most, and a request
  // is answered once they are gone.
  std::vector<int> silent;
  for (int i = 0; i < 100; ++i) {
    int fd = Connect(Socket());
    if (fd >= 0) silent.push_back(fd);
    QTest::qWait(1);
  }
  QTest::qWait(200);
  EXPECT_LE(server.Connections(), 16);
  clock.restart();
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.Connections() == 0; }, 5000));
  EXPECT_GE(clock.elapsed(), 1000);
  EXPECT_TRUE(Ask(10000));
  EXPECT_EQ(requests, 1);
  for (int fd : silent) ::close(fd);
}

// The handler may run an event loop of its own (a box) for longer than the silence allowed,
// while its client goes and another comes, perhaps on the descriptor the first one had: the
// answer reaches the one that asked, and only it.
TEST_F(InstanceChannelTest, AnAnswerGoesOnlyToTheConnectionThatAsked) {
  std::unique_ptr<InstanceServer> server;
  int first = -1;
  int second = -1;
  bool gone_served = false;
  server = std::make_unique<InstanceServer>(
      name_,
      [&](const ChannelWords& request) -> ChannelWords {
        if (request.front() == "long") QTest::qWait(2500);
        if (request.front() == "gone") {
          // The end of the first client is seen now, or once the request is served.
          ::shutdown(first, SHUT_RDWR);
          (void)QTest::qWaitFor([&] { return server->Connections() == 0; }, 500);
          const int before = server->Connections();
          EXPECT_TRUE(ConnectTo(second, Socket()));
          EXPECT_TRUE(QTest::qWaitFor([&] { return server->Connections() > before; }, 2000));
          gone_served = true;
        }
        return {"for", request.front()};
      },
      places_);
  ASSERT_TRUE(server->Listening());

  first = Connect(Socket());
  ASSERT_GE(first, 0);
  // Made before the server takes the first one, so that the server's side of the second may
  // get the number its side of the first had.
  second = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::send(first, "gone\n", 5, MSG_NOSIGNAL), 5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone_served; }, 5000));
  EXPECT_EQ(::send(second, "next\n", 5, MSG_NOSIGNAL), 5);
  EXPECT_EQ(AnswerOn(second), "for next\n");
  ::close(first);
  ::close(second);

  auto asked = std::async(std::launch::async,
                          [&] { return AskInstance(name_, {"long"}, 5000, Never, places_); });
  while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    QTest::qWait(10);
  EXPECT_EQ(asked.get().words, (ChannelWords{"for", "long"}));
}

// An answer given later (once the window is forward, say) goes to the client that asked, once,
// while others are served meanwhile; given after the server has gone, it goes nowhere.
TEST_F(InstanceChannelTest, AnAnswerGivenLaterGoesToTheClientThatAsked) {
  std::vector<InstanceServer::Reply> held;
  auto server = std::make_unique<InstanceServer>(
      name_,
      [&](const ChannelWords& request, const InstanceServer::Reply& reply) {
        if (request.front() == "later")
          held.push_back(reply);
        else
          reply({"now", request.front()});
      },
      places_);
  ASSERT_TRUE(server->Listening());

  int waiting = Connect(Socket());
  ASSERT_GE(waiting, 0);
  ASSERT_EQ(::send(waiting, "later\n", 6, MSG_NOSIGNAL), 6);
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.size() == 1; }, 5000));
  int other = Connect(Socket());
  ASSERT_GE(other, 0);
  ASSERT_EQ(::send(other, "soon\n", 5, MSG_NOSIGNAL), 5);
  EXPECT_EQ(AnswerOn(other), "now soon\n");
  ::close(other);

  InstanceServer::Reply copy = held[0];
  held[0]({"done", "late"});
  copy({"again"});
  EXPECT_EQ(AnswerOn(waiting), "done late\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return ClosedByServer(waiting); }, 3000));
  ::close(waiting);

  int left = Connect(Socket());
  ASSERT_GE(left, 0);
  ASSERT_EQ(::send(left, "later\n", 6, MSG_NOSIGNAL), 6);
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.size() == 2; }, 5000));
  server.reset();
  held[1]({"too", "late"});
  EXPECT_EQ(AnswerOn(left), "");
  ::close(left);
}

TEST_F(InstanceChannelTest, RunningOutOfDescriptorsOnceDoesNotEndTheListening) {
  int requests = 0;
  InstanceServer server(
      name_, [&] { ++requests; }, places_);
  ASSERT_TRUE(server.Listening());
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  // The client's connection waits while every descriptor the process may have is taken.
  int waiting = Connect(Socket());
  ASSERT_GE(waiting, 0);
  // UndefinedBehaviorSanitizer checks the object of a call the first time it meets its type,
  // through a pipe: with every descriptor taken it would find none and report the server's
  // notifier as broken. It meets the type here, while descriptors are left.
  {
    QSocketNotifier seen(waiting, QSocketNotifier::Read);
    seen.setEnabled(false);
  }
  std::vector<int> taken;
  rlimit low = before;
  int probe = ::dup(0);
  low.rlim_cur = static_cast<rlim_t>(probe) + 4;
  ::close(probe);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  for (int fd; (fd = ::dup(0)) >= 0;) taken.push_back(fd);
  QTest::qWait(500);  // the server meets EMFILE meanwhile
  for (int fd : taken) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  ::close(waiting);
  EXPECT_TRUE(Ask(5000));
  EXPECT_EQ(requests, 1);
}

TEST_F(InstanceChannelTest, AnotherUsersConnectionIsDroppedUnserved) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  int requests = 0;
  InstanceServer server(
      name_, [&] { ++requests; }, places_);
  ASSERT_TRUE(server.Listening());
  // The other user reaches the private socket with the file system rights of this one
  // (setfsuid): opening the places to it would move the server out of them.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setresgid(65534, 65534, 0) != 0 || ::setresuid(65534, 65534, 0) != 0) ::_exit(2);
    ::setfsuid(0);
    ::setfsgid(0);
    int fd = Connect(Socket());
    if (fd < 0) ::_exit(3);
    if (::send(fd, "show\n", 5, MSG_NOSIGNAL) != 5) ::_exit(4);
    char answer[16];
    // The server closes without an answer.
    ::_exit(::recv(fd, answer, sizeof answer, 0) <= 0 ? 0 : 1);
  }
  int status = -1;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 5000));
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);  // 3: no connection; 1: an answer came
  EXPECT_EQ(requests, 0);
  EXPECT_TRUE(Ask(2000));
}

// No place of the channel is one another user can make first: without a runtime folder the
// socket lies in the user's home, by the password database, and never in /tmp.
TEST(ChannelPlaces, LieWhereOnlyTheUserCanMakeThem) {
  const ChannelPlaces places = ChannelPlacesOf(1000, "/home/u");
  EXPECT_EQ(places.runtime, "/run/user/1000");
  EXPECT_EQ(places.fallback, "/home/u/.cache/snipcard-channel");
  EXPECT_FALSE(places.abstract.empty());
  for (const char* home : {"", "/", "relative"})
    EXPECT_EQ(ChannelPlacesOf(1000, home).fallback, "") << home;
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(UsersChannelPlaces().fallback, std::string(user->pw_dir) + "/.cache/snipcard-channel");
}

// Another user made /tmp/snipcard-UID first, the name every start used to meet at, and there
// is no runtime folder: the hand-over works all the same. Run in a mount namespace of its
// own, so that /tmp, /run/user and the home seen are private to the test.
TEST_F(InstanceChannelTest, AFolderAnotherUserMadeFirstInTmpDoesNotBlock) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      ::_exit(10);
    for (const char* place : {"/tmp", "/run/user", static_cast<const char*>(user->pw_dir)})
      if (::mount("tmpfs", place, "tmpfs", 0, "mode=0755") != 0) ::_exit(11);
    const std::string squatted = "/tmp/snipcard-" + std::to_string(::geteuid());
    if (::mkdir(squatted.c_str(), 0700) != 0 || ::chown(squatted.c_str(), 65534, 65534) != 0)
      ::_exit(12);
    int requests = 0;
    InstanceServer server(name_, [&] { ++requests; });
    if (!server.Listening()) ::_exit(13);
    auto asked = std::async(std::launch::async, [&] { return AskToShow(name_, 5000, Never); });
    while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      QTest::qWait(10);
    if (!asked.get() || requests != 1) ::_exit(14);
    // The place made is the user's alone.
    struct stat info {};
    const std::string place = std::string(user->pw_dir) + "/.cache/snipcard-channel";
    if (::lstat(place.c_str(), &info) != 0 || (info.st_mode & 0777) != 0700) ::_exit(15);
    ::_exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 10 || WEXITSTATUS(status) == 11)
    GTEST_SKIP() << "no mount namespace of the test's own to be had here";
  EXPECT_EQ(WEXITSTATUS(status), 0);  // 12: no squatted folder made; 13, 14: blocked
}

// With no folder to use, the abstract namespace serves, and only this user.
TEST_F(InstanceChannelTest, WithoutAFolderTheAbstractNamespaceServes) {
  ASSERT_EQ(::chmod(places_.runtime.c_str(), 0777), 0);
  PutFile(places_.fallback, "");
  places_.abstract = "snipcard-test-" + std::to_string(::getpid());
  int requests = 0;
  {
    InstanceServer server(
        name_, [&] { ++requests; }, places_);
    ASSERT_TRUE(server.Listening()) << server.Problem();
    EXPECT_TRUE(Ask(2000));
    EXPECT_EQ(requests, 1);
  }
  EXPECT_FALSE(Ask(300));  // gone with its server
}

// A client that asks for a long answer and reads none of it holds neither the window (the
// server's thread) nor anyone else: others are answered while it waits, and it is dropped.
TEST_F(InstanceChannelTest, AClientThatDoesNotReadIsDroppedAndOthersAreAnswered) {
  const std::string long_answer(2 * 1024 * 1024, 'x');
  bool asked_long = false;
  InstanceServer server(
      name_,
      [&](const ChannelWords& request) -> ChannelWords {
        if (request.front() == "long") {
          asked_long = true;
          return {"long", long_answer};
        }
        return {"short"};
      },
      places_);
  ASSERT_TRUE(server.Listening());
  int stalled = Connect(Socket());
  ASSERT_GE(stalled, 0);
  ASSERT_EQ(::send(stalled, "long\n", 5, MSG_NOSIGNAL), 5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked_long; }, 5000));
  for (int i = 0; i < 3; ++i) {
    int other = Connect(Socket());
    ASSERT_GE(other, 0);
    ASSERT_EQ(::send(other, "short\n", 6, MSG_NOSIGNAL), 6);
    EXPECT_EQ(AnswerOn(other), "short\n");
    ::close(other);
    // The stalled client is still there, its answer waiting for it: nothing waited for it.
    EXPECT_EQ(server.Connections(), 1);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.Connections() == 0; }, 10000));
  // What it gets is part of the answer, then the end: never a whole answer it did not read.
  std::string got;
  char buffer[1 << 16];
  for (ssize_t n; (n = ::recv(stalled, buffer, sizeof buffer, 0)) > 0;)
    got.append(buffer, static_cast<size_t>(n));
  EXPECT_LT(got.size(), long_answer.size());
  ::close(stalled);

  // A client that reads, however slowly, gets all of it.
  auto asked = std::async(std::launch::async,
                          [&] { return AskInstance(name_, {"long"}, 10000, Never, places_); });
  while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    QTest::qWait(10);
  EXPECT_EQ(asked.get().words, (ChannelWords{"long", long_answer}));
}
