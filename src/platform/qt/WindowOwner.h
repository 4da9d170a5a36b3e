#pragma once

class QWidget;

// A window of the program kept above the window that owns it. Message boxes, the help
// viewer and the About window are transient for the main window, so that they open and stay
// above it under any window manager, also while it is kept above all other windows.

// owner while it is shown and not minimized, else nullptr: a box shown before its owner is
// (a start-up error) or while it is minimized stands on its own.
QWidget* ShownOwner(QWidget* owner);

// Makes window, not yet shown, transient for owner every time it is shown while owner is
// shown (see ShownOwner). An ordinary window becomes a dialog-type one with the same frame
// and buttons. owner may be destroyed before window.
void KeepAbove(QWidget* window, QWidget* owner);
