#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <memory>

#include "platform/qt/AppStyle.h"
#include "support/DialogRecorder.h"
#include "support/ScratchDirectory.h"
#include "ui/MainUnit.h"

// The real main window, made as the program entry makes it, in a fresh working directory.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDesktopLook(*qApp);
    QGuiApplication::clipboard()->clear();
  }

  void TearDown() override { form_.reset(); }

  // Makes the window (running its start-up) without showing it.
  TForm1* Make() {
    form_ = std::make_unique<TForm1>();
    return form_.get();
  }

  // Makes the window and shows it, as the message loop does.
  TForm1* Start() {
    Make();
    form_->show();
    form_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    return form_.get();
  }

  static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  ScratchDirectory dir_;
  DialogRecorder dialogs_;
  std::unique_ptr<TForm1> form_;
};
