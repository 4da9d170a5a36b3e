#pragma once

#include <sys/stat.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/InstanceChannel.h"
#include "app/SnipcardApplication.h"
#include "support/ScratchDirectory.h"
#include "ui/Designed.h"

// A run of the program as a user starts it, on the offscreen platform, in a fresh folder;
// its channel lies in a runtime folder of its own there.
class ApplicationFixture : public ::testing::Test {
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

  // Sends request on the channel of the data folder at Path("data") from a thread of its own,
  // serving meanwhile, as another process asks.
  ChannelAnswer Ask(const ChannelWords& request) const {
    struct stat folder {};
    EXPECT_EQ(::stat(Path("data").c_str(), &folder), 0);
    const std::string channel = InstanceChannelName(folder);
    auto asked =
        std::async(std::launch::async, [&] { return AskInstance(channel, request, 5000); });
    while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      QTest::qWait(5);
    return asked.get();
  }

  ScratchDirectory dir_;
  QByteArray previous_runtime_, previous_config_, previous_bus_;
  std::vector<std::string> arguments_;
  std::vector<char*> argv_;
  int argc_ = 0;
  std::unique_ptr<SnipcardApplication> app_;
};

class SnipcardApplicationTest : public ApplicationFixture {};
