#include "Colours.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour) {
  QColor rgb = colour.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

}  // namespace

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
  const QPalette application = QApplication::palette();
  QPalette palette = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    QColor fill = application.color(group, background);
    QColor text = application.color(group, TextRoleOn(background));
    palette.setColor(group, QPalette::Window, fill);
    palette.setColor(group, QPalette::Base, fill);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Text, text);
  }
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

double ContrastRatio(const QColor& a, const QColor& b) {
  double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& background, const QColor& preferred, const QColor& fallback) {
  return ContrastRatio(background, preferred) >= ReadableContrast ? preferred : fallback;
}
