#pragma once

class QApplication;

// The look every window shares: the Fusion style, with hints shown after half a second,
// the menu bar reached with Alt pressed and released alone, and the keyboard focus shown on
// multi-line text fields as on one-line ones.
void UseDesktopLook(QApplication& app);
