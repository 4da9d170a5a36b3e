/*
 * Checks how the Qt platform plugin is chosen from the user's choice and the X and Wayland
 * displays, and how that choice goes into the arguments passed to Qt.
 */
#include "platform/qt/DisplayPlatform.h"

#include <gtest/gtest.h>

// The three inputs are the user's platform choice, the X display and the Wayland display, null
// when unset; an empty string counts as unset. With an X display and no choice of the user, xcb is
// chosen, with wayland after it when a Wayland display exists too; otherwise the empty result
// leaves the choice to Qt.
TEST(DisplayPlatform, XWhereverAnXDisplayIsUnlessTheUserChose) {
  const struct {
    const char* qpa;
    const char* display;
    const char* wayland;
    const char* chosen;
  } cases[] = {
      {nullptr, ":0", "wayland-0", "xcb;wayland"},  // XWayland beside Wayland
      {nullptr, ":0", nullptr, "xcb"},
      {"", ":0", "", "xcb"},                // set but empty counts as unset
      {nullptr, nullptr, "wayland-0", ""},  // Wayland only: Qt's own choice
      {nullptr, "", "wayland-0", ""},
      {"wayland", ":0", "wayland-0", ""},  // the user's choice holds
      {"offscreen", nullptr, nullptr, ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseDisplayPlatform(c.qpa, c.display, c.wayland), c.chosen)
        << (c.qpa ? c.qpa : "-") << ' ' << (c.display ? c.display : "-") << ' '
        << (c.wayland ? c.wayland : "-");
  }
}

// "-platform" and its value go in right after the program name, before the other arguments;
// nothing is added for an empty choice or when the user already gave -platform or --platform.
TEST(DisplayPlatform, TheChoiceGoesToQtAsItsOwnArgumentUnlessTheUserGaveOne) {
  using Arguments = std::vector<std::string>;
  const struct {
    Arguments given;
    const char* platform;
    Arguments passed;
  } cases[] = {
      {{"snipcard"}, "xcb;wayland", {"snipcard", "-platform", "xcb;wayland"}},
      {{"snipcard", "--folder", "d"}, "xcb", {"snipcard", "-platform", "xcb", "--folder", "d"}},
      {{"snipcard", "--folder", "d"}, "", {"snipcard", "--folder", "d"}},  // Qt's own choice
      {{"snipcard", "-platform", "wayland"}, "xcb", {"snipcard", "-platform", "wayland"}},
      {{"snipcard", "--platform", "offscreen"}, "xcb", {"snipcard", "--platform", "offscreen"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WithDisplayPlatform(c.given, c.platform), c.passed);
}

// WindowPositionKnown must hold on the platform the tests run on.
TEST(DisplayPlatform, TheTestPlatformKnowsWhereWindowsAre) {
  EXPECT_TRUE(WindowPositionKnown());
}
