#pragma once

#include <string>
#include <vector>

// Which display platform the program runs on. Where an X display is available, also beside
// a Wayland one (XWayland), it runs on X11: there a window can place itself, stay above
// the others and learn its own position. Where only Wayland is, it runs on Wayland. The
// user's own choice, QT_QPA_PLATFORM or -platform, always holds.

// The platform list to ask Qt for, given the values of QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY (nullptr when unset); an empty result leaves the choice to Qt.
std::string ChooseDisplayPlatform(const char* qpa_platform, const char* display,
                                  const char* wayland_display);

// arguments (the program's name first) with "-platform platform" after the name, unless
// platform is empty or the arguments name a platform already.
std::vector<std::string> WithDisplayPlatform(std::vector<std::string> arguments,
                                             const std::string& platform);

// The arguments to make Qt's application object with: the program's own, with the choice
// above for this process's environment. Qt may take arguments out of them; they live as
// long as this object.
class DisplayPlatformArguments {
 public:
  DisplayPlatformArguments(int argc, char** argv);
  DisplayPlatformArguments(const DisplayPlatformArguments&) = delete;
  DisplayPlatformArguments& operator=(const DisplayPlatformArguments&) = delete;

  // What QApplication's constructor takes.
  int& Count() { return count_; }
  char** Values() { return values_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> values_;
  int count_ = 0;
};

// Why Qt could not start on any of the display platforms these arguments (the program's
// name first) and this process's environment name, told with the platforms there are; empty
// when one of them may start. Asked before Qt's application object is made, which ends the
// process when no platform starts. xcb needs an X display that takes a connection, wayland a
// compositor's socket; offscreen and minimal always start; others are left to Qt.
std::string DisplayPlatformProblem(int argc, char** argv);

// Whether the platform can tell where a window is. On Wayland a window never learns its
// own place on the screen.
bool WindowPositionKnown();
