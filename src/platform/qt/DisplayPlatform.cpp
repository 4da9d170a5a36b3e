/*
 * Picks the display platform to ask Qt for, and explains why none could start.
 * ChooseDisplayPlatform turns the environment into a platform list. WithDisplayPlatform puts that
 * list after the program's name as "-platform". DisplayPlatformArguments keeps the resulting
 * strings alive behind a null-ended char* array that Qt may edit. DisplayPlatformProblem works out
 * the platform the way Qt would: first the arguments, then QT_QPA_PLATFORM, then the choice above,
 * then Qt's own default. It then checks each ';'-separated entry against the plugins found and the
 * X display or Wayland socket, and returns empty at the first entry that may start.
 */
#include "DisplayPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace {

// A variable counts as set only when it is non-null and non-empty, so DISPLAY="" is treated like
// an unset one.
bool Set(const char* value) {
  return value && *value;
}

}  // namespace

std::string ChooseDisplayPlatform(const char* qpa_platform, const char* display,
                                  const char* wayland_display) {
  // Example: with QT_QPA_PLATFORM unset, DISPLAY=":0" and WAYLAND_DISPLAY="wayland-0", the result
  // is "xcb;wayland"; with DISPLAY unset it is empty.
  if (Set(qpa_platform) || !Set(display)) return {};
  // Qt tries the list in order: an X display that does not answer falls back to Wayland.
  return Set(wayland_display) ? "xcb;wayland" : "xcb";
}

std::vector<std::string> WithDisplayPlatform(std::vector<std::string> arguments,
                                             const std::string& platform) {
  // Qt reads both spellings of its option.
  auto named = [](const std::string& a) { return a == "-platform" || a == "--platform"; };
  // arguments[0] is the program's name, so the search starts at index 1. An empty vector has no
  // name to insert after and comes back unchanged. Example: {"snip", "-x"} with "xcb" becomes
  // {"snip", "-platform", "xcb", "-x"}.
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
  // Each pointer refers into a string of arguments_, which is not resized after this, so the
  // pointers stay valid as long as the object does.
  for (std::string& argument : arguments_) values_.push_back(argument.data());
  count_ = static_cast<int>(values_.size());
  // The trailing null is not counted: count_ matches argc while Values()[count_] is null, as with
  // argv.
  values_.push_back(nullptr);
}

bool WindowPositionKnown() {
  // Any platform whose name begins with wayland counts as unable to report a window's position;
  // every other one, xcb included, counts as able.
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

// The platform names Qt's plugins offer, in the folders Qt looks in.
QStringList PlatformsThere(const QString& extra_folder) {
  // Qt's library paths, then each non-empty entry of QT_PLUGIN_PATH, are searched in their
  // platforms subfolder. Keys are lowered and kept once, so "XCB" from one plugin and "xcb" from
  // another give one name.
  QStringList folders = QCoreApplication::libraryPaths();
  for (const QString& path : qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
    folders.append(path);
  QStringList names;
  auto add = [&](const QString& folder) {
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files))
      for (const QJsonValue key : QPluginLoader(file.filePath())
                                      .metaData()
                                      .value(u"MetaData")
                                      .toObject()
                                      .value(u"Keys")
                                      .toArray())
        if (!names.contains(key.toString().toLower())) names.append(key.toString().toLower());
  };
  // The -platformpluginpath folder is searched as given, with no platforms subfolder added.
  if (!extra_folder.isEmpty()) add(extra_folder);
  for (const QString& folder : folders) add(folder + QStringLiteral("/platforms"));
  names.sort();
  return names;
}

bool XDisplayAnswers(const std::string& display) {
  // An empty display passes nullptr, which makes xcb read DISPLAY itself. xcb_connect returns a
  // connection object even when it fails, so it is checked for an error and disconnected either
  // way.
  xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  bool answers = !xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  return answers;
}

bool WaylandSocketThere() {
  // An unset WAYLAND_DISPLAY means wayland-0. A relative name is looked for under XDG_RUNTIME_DIR,
  // and without that directory no socket is found.
  QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
  if (!name.startsWith(u'/')) {
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    name = runtime + u'/' + name;
  }
  return QFileInfo(name).exists();
}

// Why platform cannot start, or empty when it may.
std::string Obstacle(const std::string& platform, const std::string& display,
                     const QStringList& there) {
  // Only the part before ':' names the plugin, compared in lower case: "XCB:arg" is checked as
  // xcb.
  std::string name = platform.substr(0, platform.find(':'));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!there.contains(QString::fromStdString(name))) return "there is no display platform " + name;
  // Only xcb and names beginning with wayland are tested further; any other plugin that exists,
  // offscreen for one, passes here.
  if (name == "xcb" && display.empty()) return "xcb: no X display is set (DISPLAY)";
  if (name == "xcb" && !XDisplayAnswers(display))
    return "xcb: the X display " + display + " does not answer";
  if (name.rfind("wayland", 0) == 0 && !WaylandSocketThere())
    return name + ": no Wayland compositor's socket was found (WAYLAND_DISPLAY)";
  return {};
}

}  // namespace

std::string DisplayPlatformProblem(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  std::string platform, display = Set(std::getenv("DISPLAY")) ? std::getenv("DISPLAY") : "";
  QString plugin_folder;
  // Options are read as pairs, so an option in the last position, lacking its value, is ignored. A
  // later repeat of an option overrides an earlier one.
  for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "-platform" || a == "--platform") platform = arguments[i + 1];
    if (a == "-display" || a == "--display") display = arguments[i + 1];
    if (a == "-platformpluginpath" || a == "--platformpluginpath")
      plugin_folder = QString::fromStdString(arguments[i + 1]);
  }
  if (platform.empty())
    platform = Set(std::getenv("QT_QPA_PLATFORM")) ? std::getenv("QT_QPA_PLATFORM") : "";
  if (platform.empty())
    platform = ChooseDisplayPlatform(nullptr, display.empty() ? nullptr : display.c_str(),
                                     std::getenv("WAYLAND_DISPLAY"));
  // Left to itself Qt starts on Wayland in a Wayland session, else on X11.
  if (platform.empty()) platform = "wayland;xcb";

  const QStringList there = PlatformsThere(plugin_folder);
  std::string problems;
  std::size_t from = 0;
  for (;;) {
    std::size_t end = platform.find(';', from);
    // For the last entry end is npos, and substr with npos takes the rest of the string. Empty
    // entries, as in "xcb;;wayland" or after a trailing ';', are skipped.
    std::string one = platform.substr(from, end == std::string::npos ? end : end - from);
    if (!one.empty()) {
      std::string obstacle = Obstacle(one, display, there);
      // One entry that may start is enough, since Qt tries the entries in turn.
      if (obstacle.empty()) return {};
      problems += obstacle + "\n";
    }
    if (end == std::string::npos) break;
    from = end + 1;
  }
  // Each refused entry gives one line, then the platforms found, e.g. "xcb: the X display :1 does
  // not answer\nThe display platforms here: offscreen, xcb\n".
  return problems + "The display platforms here: " + there.join(u", ").toStdString() + "\n";
}
