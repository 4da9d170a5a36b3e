#pragma once

class QApplication;

// The look every window shares: the Fusion style, with hints shown after half a second.
void UseDesktopLook(QApplication& app);
