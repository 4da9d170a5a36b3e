#pragma once

#include <QFont>

// The face the windows were designed in: a sans-serif face at pixels pixels, the size their
// designed places fit.
inline QFont DesignFont(int pixels) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}
