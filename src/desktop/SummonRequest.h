#pragma once

#include <QByteArray>
#include <cstdint>

// How a summon came: the activation token a Wayland launcher gave (XDG_ACTIVATION_TOKEN),
// the startup id an X11 one gave (DESKTOP_STARTUP_ID), and the X server time of the key
// press that summoned (0 when not known).
struct SummonRequest {
  QByteArray activation_token;
  QByteArray startup_id;
  std::uint32_t time = 0;
};
