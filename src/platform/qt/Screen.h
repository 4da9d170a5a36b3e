#pragma once

#include <QRect>

// The primary screen's size in pixels.
int ScreenWidth();
int ScreenHeight();

// The part of the primary screen that windows may take: the screen without the panels and
// docks of the desktop.
QRect AvailableArea();

// outer, shrunk where it is wider or taller than area, then moved the least distance that
// brings it inside area.
QRect FitIntoArea(const QRect& outer, const QRect& area);
