/*
 * Picks the desktop once, in this order: X11, then on a Wayland platform wlroots where a
 * connection opens, else the portal, and otherwise the one that does nothing.
 */
#include "DesktopFactory.h"

#include <QGuiApplication>

#include "desktop/none/NoDesktop.h"
#include "desktop/portal/PortalDesktop.h"
#include "desktop/wlroots/WlrootsDesktop.h"
#include "desktop/x11/X11Desktop.h"

std::unique_ptr<Desktop> MakeDesktop() {
  if (RunsOnX11()) return std::make_unique<X11Desktop>(X11Session());
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    // A connection that does not open tests false and falls through to the portal.
    if (auto connection = WlrootsConnection::Open())
      return std::make_unique<WlrootsDesktop>(std::move(connection));
    return std::make_unique<PortalDesktop>();
  }
  return std::make_unique<NoDesktop>();
}
