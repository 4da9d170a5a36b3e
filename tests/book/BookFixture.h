#pragma once

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <memory>

#include "book/BookFields.h"
#include "book/BookState.h"
#include "platform/qt/Controls.h"
#include "platform/qt/ErrorGuard.h"
#include "support/DialogRecorder.h"
#include "support/ScratchDirectory.h"

// A window holding the four fields the book works on, wired as the main window wires
// them, in a fresh working directory with the state at its start values.
class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaults();
    StartupPending = true;
    window_ = std::make_unique<QWidget>();
    f.Edit1 = new EditField(window_.get());
    f.Memo1 = new MemoField(window_.get());
    f.Panel2 = new CaptionPanel(window_.get());
    f.ComboBox1 = new DropDownList(window_.get());
    f.Edit1->setGeometry(0, 0, 200, 20);
    f.Memo1->setGeometry(0, 30, 200, 100);
    f.ComboBox1->setGeometry(0, 140, 200, 20);
    f.Edit1->OnKeyPress = EnterKeyPressForTest;
    f.Memo1->OnKeyPress = EnterKeyPressForTest;
    f.ComboBox1->OnClick = [] { return Guarded(SelectEntryForTest); };
    f.ComboBox1->OnChange = [] { return Guarded(SelectEntryForTest); };
    SetBookFields(f);
    Clipboard()->setText("before");
  }

  void TearDown() override {
    SetBookFields({});
    window_.reset();
  }

  static QClipboard* Clipboard() { return QGuiApplication::clipboard(); }
  static std::string ClipboardText() { return Clipboard()->text().toStdString(); }

  // Opens the book as the start-up does and ends the start-up.
  void Open();

  // The titles in the entry list.
  std::vector<std::string> ListedTitles() const;

  static bool EnterKeyPressForTest(char key);
  static void SelectEntryForTest();

  ScratchDirectory dir_;
  DialogRecorder dialogs_;
  std::unique_ptr<QWidget> window_;
  BookFields f;
};
