#include "DisplayPlatform.h"

#include <QGuiApplication>
#include <algorithm>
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

std::vector<std::string> WithDisplayPlatform(std::vector<std::string> arguments,
                                             const std::string& platform) {
  // Qt reads both spellings of its option.
  auto named = [](const std::string& a) { return a == "-platform" || a == "--platform"; };
  if (platform.empty() || arguments.empty() ||
      std::any_of(arguments.begin() + 1, arguments.end(), named))
    return arguments;
  arguments.insert(arguments.begin() + 1, {"-platform", platform});
  return arguments;
}

DisplayPlatformArguments::DisplayPlatformArguments(int argc, char** argv) {
  std::vector<std::string> given(argv, argv + argc);
  arguments_ =
      WithDisplayPlatform(std::move(given), ChooseDisplayPlatform(std::getenv("QT_QPA_PLATFORM"),
                                                                  std::getenv("DISPLAY"),
                                                                  std::getenv("WAYLAND_DISPLAY")));
  for (std::string& argument : arguments_) values_.push_back(argument.data());
  count_ = static_cast<int>(values_.size());
  values_.push_back(nullptr);
}

bool WindowPositionKnown() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
