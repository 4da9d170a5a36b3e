#pragma once

#include <QRect>
#include <QSize>

// The primary screen's size in pixels.
int ScreenWidth();
int ScreenHeight();

// The primary screen's place and size (1024 x 768 at the origin when there is none).
QRect ScreenGeometry();

// The part of the primary screen that windows may take: the screen without the panels and
// docks of the desktop.
QRect AvailableArea();

// outer, shrunk where it is wider or taller than area, then moved the least distance that
// brings it inside area.
QRect FitIntoArea(const QRect& outer, const QRect& area);

// Where a window of width window goes to sit in the middle of a screen of width screen:
// the half of the difference, cut toward zero (-91 gives -45). The same holds for heights.
int CentredOffset(int screen, int window);

// A rectangle of size in the middle of area, each coordinate placed by CentredOffset.
QRect CentredIn(const QRect& area, const QSize& size);
