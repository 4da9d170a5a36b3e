/*
 * Checks the limits on text coming into the main window. An insertion into the contents field
 * longer than ShownPasteLength is cut to that length and gives one InsertionCutText notice, by
 * Ctrl+V, paste() or a drop alike. Text of exactly that length goes in whole and gives no notice.
 * PASTE with no plain text on the clipboard shows NoClipboardTextText and adds no entry.
 */
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "MainWindowFixture.h"
#include "book/BookMessages.h"
#include "book/EntryBook.h"
#include "support/Wait.h"
#include "ui/MemoField.h"

namespace {

using LimitsTest = MainWindowTest;

// The most characters an insertion keeps, as a qsizetype so it compares directly with QString
// sizes.
const auto Kept = static_cast<qsizetype>(ShownPasteLength);

// One unbroken line of n characters: the layout that grows with the square of its length.
QString Line(qsizetype n) {
  return QString(n, u'w');
}

}  // namespace

TEST_F(LimitsTest, AnInsertionIntoTheContentsFieldIsCutToWhatPasteShowsAndSaysSo) {
  Start();
  auto* field = Find(Main::ContentsField);
  field->setFocus();
  // Every way text gets in: the paste key, the context menu's paste (the same slot) and a
  // drop, which hands its data to the field directly.
  const struct {
    const char* how;
    std::function<void()> insert;
  } ways[] = {
      {"Ctrl+V",
       [&] {
         // 1 << 20 is 1,048,576 characters, far above Kept, so every way must cut.
         QGuiApplication::clipboard()->setText(Line(1 << 20));
         QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
       }},
      {"paste()",
       [&] {
         QGuiApplication::clipboard()->setText(Line(1 << 20));
         field->paste();
       }},
      {"drop",
       [&] {
         QMimeData data;
         data.setText(Line(1 << 20));
         // The drag is sent as a real one arrives: enter, then move, then drop, all at the same
         // point of the viewport.
         QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(field->viewport(), &enter);
         QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(field->viewport(), &move);
         QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(field->viewport(), &drop);
       }},
  };
  for (const auto& way : ways) {
    field->clear();
    boxes_.shown.clear();
    way.insert();
    EXPECT_EQ(field->toPlainText().size(), Kept) << way.how;
    // The notice may come after the insertion returns, so the test waits until exactly one is
    // recorded.
    ASSERT_TRUE(WaitUntil([&] { return boxes_.Messages().size() == 1; }))
        << way.how << ": " << boxes_.Messages().size() << " messages";
    EXPECT_EQ(boxes_.Messages().front(), InsertionCutText) << way.how;
  }

  // What fits goes in whole and without a word.
  field->clear();
  boxes_.shown.clear();
  QGuiApplication::clipboard()->setText(Line(Kept));
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->toPlainText().size(), Kept);
  // Pending events run first, so a notice that would come late is recorded before the check that
  // none came.
  QCoreApplication::processEvents();
  EXPECT_TRUE(boxes_.Messages().empty());
}

TEST_F(LimitsTest, PasteWithoutTextOnTheClipboardMakesNoEntryAndSaysSo) {
  Start();
  const int before = form_->Book().EntryCount();
  // setMimeData gives the clipboard ownership of each object, so they are not deleted here.
  auto* image = new QMimeData;
  image->setImageData(QImage(4, 4, QImage::Format_RGB32));
  auto* html = new QMimeData;
  html->setHtml(QStringLiteral("<b>only markup</b>"));
  // nullptr stands for an emptied clipboard. Image data and HTML-only data carry no plain text
  // either, and each case must give the same single notice.
  for (QMimeData* data : {static_cast<QMimeData*>(nullptr), image, html}) {
    boxes_.shown.clear();
    if (data)
      QGuiApplication::clipboard()->setMimeData(data);
    else
      QGuiApplication::clipboard()->clear();
    Click(Find(Main::PasteButton));
    EXPECT_EQ(boxes_.Messages(), std::vector<std::string>{NoClipboardTextText});
    EXPECT_EQ(form_->Book().EntryCount(), before);
  }
}
