/*
 * Gives the application a Fusion-based proxy style that changes only the tooltip wake-up delay,
 * and a window icon from the program's resources. Every other style hint passes through to Fusion
 * unchanged.
 */
#include "AppStyle.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

constexpr int HintWakeUpDelay = 500;

class DesktopStyle : public QProxyStyle {
 public:
  DesktopStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return HintWakeUpDelay;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

}  // namespace

void UseDesktopLook(QApplication& app) {
  // The application takes ownership of the style object.
  app.setStyle(new DesktopStyle);
  app.setWindowIcon(QIcon(QStringLiteral(":/icons/hicolor/256x256/snipcard.png")));
}
