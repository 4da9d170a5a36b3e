#pragma once

class QWidget;

// The main window as the owner of the program's other windows. Message boxes, the help
// viewer and the About window are transient for it, so that they open and stay above it
// under any window manager, also while it is kept above all other windows.

// Registers the owner; nullptr forgets it. The owner may be destroyed while registered.
void SetOwnerWindow(QWidget* owner);

// The owner while it is shown and not minimized, else nullptr: a box shown before the main
// window is (a start-up error) or while it is minimized stands on its own.
QWidget* ShownOwnerWindow();

// Makes window, not yet shown, transient for the shown owner every time it is shown. An
// ordinary window becomes a dialog-type one with the same frame and buttons.
void KeepAboveOwner(QWidget* window);
