#include "platform/qt/Screen.h"

#include <gtest/gtest.h>

TEST(Screen, CentredOffsetCutsHalfPixelsTowardZero) {
  const struct {
    int screen, window, offset;
  } cases[] = {{1023, 392, 315}, {767, 302, 232}, {1024, 392, 316},
               {301, 392, -45},  {302, 302, 0},   {300, 302, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(CentredOffset(c.screen, c.window), c.offset) << c.screen << ' ' << c.window;
  EXPECT_EQ(CentredIn(QRect(100, 30, 1023, 767), QSize(392, 302)), QRect(415, 262, 392, 302));
}

TEST(Screen, AWindowIsFittedIntoTheFreeArea) {
  const QRect area(0, 30, 960, 510);  // 1920 x 1080 at twice the scale, a 30-pixel panel
  const struct {
    QRect window, fitted;
  } cases[] = {
      {{284, 119, 392, 302}, {284, 119, 392, 302}},  // inside: as it is
      {{160, -25, 640, 590}, {160, 30, 640, 510}},   // too tall: as tall as the area
      {{800, 400, 392, 302}, {568, 238, 392, 302}},  // past the corner: moved back
      {{-50, 10, 2000, 100}, {0, 30, 960, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitIntoArea(c.window, area), c.fitted) << c.window.x();
}
