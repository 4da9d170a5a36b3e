#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// Colours taken from the application's palette, each background with the text colour the
// palette pairs with it, so that text stays readable under a light and a dark palette alike.

// The palette's text role for background: WindowText on Window, Text on Base, ButtonText on
// Button, HighlightedText on Highlight, ToolTipText on ToolTipBase.
QPalette::ColorRole TextRoleOn(QPalette::ColorRole background);

// Fills widget's background (its Window and Base roles) with the application palette's
// background colour and gives it (WindowText and Text) the text colour paired with it.
void PaintBackground(QWidget* widget, QPalette::ColorRole background);

// As PaintBackground, but only the Window and WindowText roles: fields on widget keep their
// own Base and Text.
void PaintWindowBackground(QWidget* widget, QPalette::ColorRole background);

// The contrast ratio of two colours by their relative luminance, as WCAG 2 defines it:
// from 1 (the same) to 21 (black and white).
double ContrastRatio(const QColor& a, const QColor& b);

// The smallest contrast ratio at which text counts as readable (WCAG 2, level AA).
inline constexpr double ReadableContrast = 4.5;

// preferred when it reads on background with at least ReadableContrast, else fallback.
QColor ReadableOn(const QColor& background, const QColor& preferred, const QColor& fallback);
