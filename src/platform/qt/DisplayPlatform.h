#pragma once

#include <string>

// Which display platform the program runs on. Where an X display is available, also beside
// a Wayland one (XWayland), it runs on X11: there a window can place itself, stay above
// the others and learn its own position. Where only Wayland is, it runs on Wayland. The
// user's own choice, QT_QPA_PLATFORM or -platform, always holds.

// The platform list to ask Qt for, given the values of QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY (nullptr when unset); an empty result leaves the choice to Qt.
std::string ChooseDisplayPlatform(const char* qpa_platform, const char* display,
                                  const char* wayland_display);

// Makes the choice above for this process's environment; called before the application
// object exists. A -platform argument still overrides it.
void UseDisplayPlatform();

// Whether the platform can tell where a window is. On Wayland a window never learns its
// own place on the screen.
bool WindowPositionKnown();
