#pragma once

#include <memory>

#include "Desktop.h"

// The desktop of this session, chosen once from the display platform Qt runs on and the
// session's kind (XDG_SESSION_TYPE, WAYLAND_DISPLAY). Made after Qt's application object.
std::unique_ptr<Desktop> MakeDesktop();
