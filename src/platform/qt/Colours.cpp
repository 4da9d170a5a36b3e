/*
 * Reads colours from the application palette and pairs each background role with its text role,
 * copying both into a widget's own palette for every colour group. It also measures contrast by
 * WCAG relative luminance to pick a readable text colour.
 */
#include "Colours.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Undoes the sRGB gamma for one channel in 0 to 1: 0.04 falls on the linear part (0.0031), 0.5 on
// the power curve (about 0.214).
double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Weights the linearised channels by the eye's sensitivity: white gives 1, black 0, pure green
// 0.7152.
double RelativeLuminance(const QColor& colour) {
  QColor rgb = colour.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

// Gives widget, in every colour group, the application palette's colour for background in
// the fill roles and the text colour paired with it in the text roles.
void Paint(QWidget* widget, QPalette::ColorRole background,
           std::initializer_list<QPalette::ColorRole> fill_roles,
           std::initializer_list<QPalette::ColorRole> text_roles) {
  const QPalette application = QApplication::palette();
  QPalette palette = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (QPalette::ColorRole role : fill_roles)
      palette.setColor(group, role, application.color(group, background));
    for (QPalette::ColorRole role : text_roles)
      palette.setColor(group, role, application.color(group, TextRoleOn(background)));
  }
  widget->setPalette(palette);
}

}  // namespace

// Roles not listed, Window among them, fall back to WindowText.
QPalette::ColorRole TextRoleOn(QPalette::ColorRole background) {
  switch (background) {
    case QPalette::Base:
    case QPalette::AlternateBase:
      return QPalette::Text;
    case QPalette::Button:
      return QPalette::ButtonText;
    case QPalette::Highlight:
      return QPalette::HighlightedText;
    case QPalette::ToolTipBase:
      return QPalette::ToolTipText;
    default:
      return QPalette::WindowText;
  }
}

void PaintBackground(QWidget* widget, QPalette::ColorRole background) {
  Paint(widget, background, {QPalette::Window, QPalette::Base},
        {QPalette::WindowText, QPalette::Text});
  // Without this, Qt does not fill the widget's background from its Window role, so the colour
  // would not show.
  widget->setAutoFillBackground(true);
}

void PaintWindowBackground(QWidget* widget, QPalette::ColorRole background) {
  Paint(widget, background, {QPalette::Window}, {QPalette::WindowText});
}

double ContrastRatio(const QColor& a, const QColor& b) {
  double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  // The 0.05 terms keep the ratio finite for black: black on white gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& background, const QColor& preferred, const QColor& fallback) {
  return ContrastRatio(background, preferred) >= ReadableContrast ? preferred : fallback;
}
