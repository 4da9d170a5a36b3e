#include "Application.h"

#include <QCoreApplication>
#include <QVariant>

#include "Windows1252.h"

namespace {
// The title is the application object's own, as its help file is; Qt's display name is not
// used for it, since the X11 platform would append that to every window's caption.
constexpr const char* TitleProperty = "snipcardTitle";
}  // namespace

std::string ApplicationTitle() {
  QVariant title = qApp ? qApp->property(TitleProperty) : QVariant();
  return title.isValid() ? ToWindows1252(title.toString()) : "snipcard";
}
void SetApplicationTitle(const std::string& title) {
  if (qApp) qApp->setProperty(TitleProperty, FromWindows1252(title));
}
