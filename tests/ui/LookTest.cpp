/*
 * Checks how the windows look. Texts keep a readable contrast under the desktop palette and under
 * a dark one, a palette changed at run time repaints the main window, the contents field shows its
 * focus, and the double-resolution icons draw the same pictures as the plain ones. Contrast is
 * measured on grabbed pixels: RenderedContrast takes the most common colour as the background and
 * the colour farthest from it by ContrastRatio as the text. LookTest captures the application
 * palette when it is built and sets it back in TearDown, so a palette one test sets does not reach
 * the next.
 */
#include <QHash>
#include <QSet>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include "MainWindowFixture.h"
#include "platform/qt/Colours.h"
#include "platform/qt/Screen.h"
#include "ui/AboutWindow.h"
#include "ui/DragArea.h"
#include "ui/HelpViewer.h"
#include "ui/MemoField.h"
#include "ui/Picture.h"

namespace {

// A dark scheme as a palette that names only some roles has it: the link colour stays
// Qt's dark blue, which does not read on a dark background.
QPalette DarkPalette() {
  QPalette dark;
  const struct {
    QPalette::ColorRole role;
    const char* colour;
  } roles[] = {
      {QPalette::Window, "#2d2d2d"},
      {QPalette::WindowText, "#eeeeee"},
      {QPalette::Base, "#1e1e1e"},
      {QPalette::AlternateBase, "#262626"},
      {QPalette::Text, "#eeeeee"},
      {QPalette::Button, "#353535"},
      {QPalette::ButtonText, "#eeeeee"},
      {QPalette::Highlight, "#2a82da"},
      {QPalette::HighlightedText, "#ffffff"},
      {QPalette::ToolTipBase, "#3c3c3c"},
      {QPalette::ToolTipText, "#eeeeee"},
  };
  for (const auto& r : roles) dark.setColor(r.role, QColor(QString::fromLatin1(r.colour)));
  // Link is set to pure blue, 1.94 against this Base by the cases below, so a page that used the
  // palette's link colour would fail the contrast check.
  dark.setColor(QPalette::Link, QColor(0, 0, 255));
  return dark;
}

// The contrast of a rendered text with the background it sits on: the background is the
// picture's most common colour, the text the pixel that stands out most from it.
double RenderedContrast(const QImage& image) {
  // Counts each pixel colour; the most frequent one is then taken as the background.
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  // counts.value(background, -1) gives -1 while colour 0 is not among the counted colours, so the
  // first colour visited replaces it.
  QRgb background = 0;
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it.value() > counts.value(background, -1)) background = it.key();
  // Starts at 1, the ratio of any colour with itself, so a picture of one colour gives 1.
  double best = 1;
  for (auto it = counts.begin(); it != counts.end(); ++it)
    best = std::max(best, ContrastRatio(QColor(background), QColor(it.key())));
  return best;
}

// The part of widget's rendering that rect (in widget pixels) covers.
QImage Rendered(QWidget* widget, const QRect& rect) {
  QImage image = widget->grab().toImage();
  qreal ratio = image.devicePixelRatio();
  // grab renders at the device pixel ratio, so the rectangle is scaled from widget pixels to image
  // pixels. At ratio 2, a 10x10 rectangle at (3, 4) becomes 20x20 at (6, 8).
  return image.copy(QRect((rect.topLeft() * ratio), rect.size() * ratio));
}

class LookTest : public MainWindowTest {
 protected:
  // The palette is restored before the base TearDown destroys the window, so the next test starts
  // with the light palette.
  void TearDown() override {
    QApplication::setPalette(light_);
    MainWindowTest::TearDown();
  }
  // Initialised when the fixture is built, before the test body can change the application
  // palette.
  const QPalette light_ = QApplication::palette();
};

}  // namespace

// The cases pin the formula's range. Identical colours give 1 and black on white gives 21. Pure
// blue gives 8.59 on white but only 1.94 on the dark Base, and ReadableContrast must fall between
// these.
TEST(Colours, ContrastRatioAsWcagDefinesIt) {
  const struct {
    const char *a, *b;
    double ratio;
  } cases[] = {
      {"#000000", "#ffffff", 21.0}, {"#777777", "#777777", 1.0},
      {"#767676", "#ffffff", 4.54},  // the lightest grey that reads on white
      {"#0000ff", "#ffffff", 8.59}, {"#0000ff", "#1e1e1e", 1.94},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ContrastRatio(QColor(QString::fromLatin1(c.a)), QColor(QString::fromLatin1(c.b))),
                c.ratio, 0.01)
        << c.a << ' ' << c.b;
}

TEST_F(LookTest, EveryTextReadsUnderALightAndADarkPalette) {
  for (const QPalette& palette : {light_, DarkPalette()}) {
    const char* scheme = &palette == &light_ ? "light" : "dark";
    QApplication::setPalette(palette);
    // The window is rebuilt under each palette so that it is drawn from the palette now set.
    form_.reset();
    Start();
    // Inside the item-number box's border, and the labels on the window's background.
    for (QWidget* w :
         {Find(Main::ItemNumberBox), Find(Main::TitleCaption), Find(Main::ContentsCaption)}) {
      EXPECT_GE(RenderedContrast(Rendered(w, w->rect().adjusted(2, 2, -2, -2))), ReadableContrast)
          << scheme << ' ' << w->objectName().toStdString();
    }

    HelpViewer viewer;
    viewer.ShowHelp(HelpTopic::Contents);
    auto* browser = viewer.findChild<QTextBrowser*>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    const struct {
      const char* page;
      const char* text;  // its first occurrence on the page
      const char* what;
    } samples[] = {
        {"index.html", "Contents", "navigation bar"},
        {"index.html", "The window", "link in the navigation bar"},
        {"index.html", "Snipcard Help", "heading"},
        {"index.html", "Quick start", "second heading"},
        {"index.html", "called", "body text"},
        {"index.html", "The tool strip and its buttons", "link"},
        {"files.html", "What it holds", "table head"},
        {"files.html", "On Linux the clipboard", "note"},
    };
    for (const auto& s : samples) {
      browser->setSource(QUrl(QStringLiteral("qrc:/help/") + QString::fromLatin1(s.page)));
      // find returns a cursor that selects the first occurrence. Its start and end positions then
      // give the rectangle of that text, provided it sits on one line.
      QTextCursor found = browser->document()->find(QString::fromLatin1(s.text));
      ASSERT_FALSE(found.isNull()) << s.text;
      browser->setTextCursor(found);
      browser->ensureCursorVisible();
      QTextCursor start = found;
      start.setPosition(found.selectionStart());
      QTextCursor end = found;
      end.setPosition(found.selectionEnd());
      // The union of the cursor rectangles at both ends covers the found text. It is narrowed by a
      // pixel on each side so the picture holds the text and its own background.
      QRect text =
          browser->cursorRect(start).united(browser->cursorRect(end)).adjusted(1, 0, -1, 0);
      browser->setTextCursor(QTextCursor(browser->document()));  // no selection in the picture
      EXPECT_GE(RenderedContrast(Rendered(browser->viewport(), text)), ReadableContrast)
          << scheme << ": " << s.what;
    }
  }
}

TEST_F(LookTest, APaletteChangedWhileRunningRepaintsTheWindow) {
  Start();
  const QPalette dark = DarkPalette();
  QApplication::setPalette(dark);
  // The windows hear of it through the event loop.
  QWidget* item_number = Find(Main::ItemNumberBox);
  QWidget* background = Find(Main::Background);
  // After the change, the item-number box takes Base and Text. In the big layout the strip and the
  // background take Button, and the captions take ButtonText. The wait lets the palette change
  // arrive through the event loop.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return item_number->palette().color(QPalette::Window) == dark.color(QPalette::Base);
  }));
  EXPECT_EQ(item_number->palette().color(QPalette::WindowText), dark.color(QPalette::Text));
  EXPECT_EQ(Find(Main::Strip)->palette().color(QPalette::Window), dark.color(QPalette::Button));
  EXPECT_EQ(background->palette().color(QPalette::Window), dark.color(QPalette::Button));
  EXPECT_EQ(Find(Main::TitleCaption)->palette().color(QPalette::WindowText),
            dark.color(QPalette::ButtonText));
  Click(Find(Main::DisplayButton));  // the small layout
  QApplication::setPalette(light_);
  // In the small layout the background takes Highlight instead of Button; the item-number box
  // follows back to the light Base.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return background->palette().color(QPalette::Window) == light_.color(QPalette::Highlight);
  }));
  EXPECT_EQ(item_number->palette().color(QPalette::Window), light_.color(QPalette::Base));
}

TEST_F(LookTest, TheContentsFieldShowsItsFocus) {
  Start();
  QWidget* contents = Find(Main::ContentsField);
  // Collects the colours of the field's leftmost pixel column, where its frame is drawn.
  auto frame_colours = [&] {
    QImage image = contents->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) colours << image.pixel(0, y);
    return colours;
  };
  const QRgb highlight = contents->palette().color(QPalette::Highlight).rgb();
  Find(Main::TitleField)->setFocus();
  // Without focus the frame has no pixel of the highlight colour; with focus it has at least one.
  EXPECT_FALSE(frame_colours().contains(highlight));
  contents->setFocus();
  EXPECT_TRUE(frame_colours().contains(highlight));
}

TEST(Picture, TheDoubleResolutionIsTheSameDrawingAtTheSameSize) {
  for (const char* name : {":/icons/help.xpm", ":/icons/big.xpm", ":/icons/small.xpm"}) {
    QString file = QString::fromLatin1(name);
    // At ratio 1 FileFor returns the plain file. At 2 it returns a different file, and 1.5 picks
    // that same file, so any ratio above 1 takes the double-resolution picture.
    EXPECT_EQ(Picture::FileFor(file, 1.0), file);
    QString sharp = Picture::FileFor(file, 2.0);
    ASSERT_NE(sharp, file) << name;
    EXPECT_EQ(Picture::FileFor(file, 1.5), sharp);
    QImage plain(file), fine(sharp);
    EXPECT_EQ(fine.devicePixelRatio(), 2.0) << name;
    // The sharp picture carries ratio 2, so its device-independent size equals the plain picture's
    // pixel size.
    EXPECT_EQ(fine.deviceIndependentSize(), QSizeF(plain.size())) << name;
    // Brought down to the plain picture's pixels, it is that picture, up to its smoothed
    // edges.
    QImage down = fine.convertToFormat(QImage::Format_RGB32)
                      .scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage base = plain.convertToFormat(QImage::Format_RGB32);
    double difference = 0;
    for (int y = 0; y < base.height(); ++y)
      for (int x = 0; x < base.width(); ++x) {
        QColor a(base.pixel(x, y)), b(down.pixel(x, y));
        difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                      std::abs(a.blue() - b.blue());
      }
    // The mean difference per colour channel, on the 0 to 255 scale, must stay under 24 once the
    // sharp picture is scaled down smoothly.
    EXPECT_LT(difference / (3.0 * base.width() * base.height()), 24.0) << name;
  }
}

// Runs at the scale factor of the screen it meets; the suite runs it at 1 and at 2.
TEST_F(LookTest, HighDpiPicturesAreSharpAndTheWindowsFitTheScreen) {
  MainWindow* form = Start();
  // The window's own device pixel ratio decides which picture each icon must carry.
  qreal ratio = form->devicePixelRatioF();
  const struct {
    Picture* picture;
    QSize size;
  } pictures[] = {{Find(Main::HelpIcon), {20, 18}},
                  {Find(Main::BigDisplayIcon), {19, 20}},
                  {Find(Main::SmallDisplayIcon), {17, 18}}};
  for (const auto& p : pictures) {
    QPixmap shown = p.picture->pixmap();
    // Above ratio 1 each icon shows the double-resolution pixmap, and its device-independent size
    // stays the designed one, such as 20x18 for the help icon.
    EXPECT_EQ(shown.devicePixelRatio(), ratio > 1 ? 2.0 : 1.0)
        << p.picture->objectName().toStdString();
    EXPECT_EQ(shown.deviceIndependentSize(), QSizeF(p.size))
        << p.picture->objectName().toStdString();
  }
  AboutWindow about;
  EXPECT_TRUE(AvailableArea().contains(about.OuterGeometry())) << ratio;
  HelpViewer viewer;
  viewer.ShowHelp(HelpTopic::Contents);
  EXPECT_TRUE(AvailableArea().contains(viewer.OuterGeometry())) << ratio;
}
