#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <memory>

#include "BoxRecorder.h"
#include "Designed.h"
#include "platform/qt/DesktopLook.h"
#include "support/FaultyFileSystem.h"
#include "support/ScratchDirectory.h"
#include "ui/MainWindow.h"

// The real main window, made as the application makes it, for a fresh data folder reached
// through a file system the test can make fail; its boxes are recorded.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDesktopLook(*qApp);
    QGuiApplication::clipboard()->clear();
  }

  void TearDown() override { form_.reset(); }

  // Makes the window (running its start-up) without showing it.
  MainWindow* Make() {
    form_.reset();
    form_ = std::make_unique<MainWindow>(DataFolder(dir_->Path(), files_), boxes_);
    return form_.get();
  }

  // Makes the window and shows it, as the application does.
  MainWindow* Start() {
    Make();
    form_->show();
    form_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    return form_.get();
  }

  // The window's control or menu item in that role.
  template <class Control>
  Control* Find(Designed<Control> control) const {
    Control* found = FindIn(*form_, control);
    EXPECT_TRUE(found) << control.name;
    return found;
  }

  static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  // Closes the window and begins a fresh, empty data folder for the next one.
  void NewFolder() {
    form_.reset();
    files_.Reset();
    dir_ = std::make_unique<ScratchDirectory>();
  }
  // The path of the file name in the data folder.
  std::string File(const std::string& name) const { return dir_->File(name); }

  std::unique_ptr<ScratchDirectory> dir_ = std::make_unique<ScratchDirectory>();
  FaultyFileSystem files_;
  BoxRecorder boxes_;
  std::unique_ptr<MainWindow> form_;
};
