#include "DisplayPlatform.h"

#include <QGuiApplication>
#include <cstdlib>

namespace {

bool Set(const char* value) {
  return value && *value;
}

}  // namespace

std::string ChooseDisplayPlatform(const char* qpa_platform, const char* display,
                                  const char* wayland_display) {
  if (Set(qpa_platform) || !Set(display)) return {};
  // Qt tries the list in order: an X display that does not answer falls back to Wayland.
  return Set(wayland_display) ? "xcb;wayland" : "xcb";
}

void UseDisplayPlatform() {
  std::string platform = ChooseDisplayPlatform(
      std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

bool WindowPositionKnown() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
