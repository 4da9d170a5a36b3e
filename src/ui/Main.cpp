#include <QApplication>

#include "MainUnit.h"
#include "platform/qt/AppStyle.h"
#include "platform/qt/Application.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  UseDesktopLook(app);
  SetApplicationTitle("Snipcard");
  auto* form = new TForm1;
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  return app.exec();
}
