#pragma once

#include <QString>

// Names this program (app_id, its desktop file's name) to the desktop portal through
// org.freedesktop.host.portal.Registry, which portals of 1.19.4 and later offer to programs
// outside a sandbox and later ones need before they bind a shortcut for them. Made before any
// other call to that portal. Returns the portal's bus name (its unique one) once it took the
// name or offers no registry; empty when no portal answered. The portal that took the name is
// not asked again.
QString RegisterWithPortal(const QString& app_id);
