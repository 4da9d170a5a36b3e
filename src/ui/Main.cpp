#include <QApplication>
#include <iostream>

#include "About.h"
#include "CommandLine.h"
#include "MainUnit.h"
#include "Version.h"
#include "platform/qt/AppStyle.h"
#include "platform/qt/Application.h"
#include "platform/qt/Help.h"

int main(int argc, char** argv) {
  int answered = AnswerCommandLine(argc, argv, std::cout);
  if (answered >= 0) return answered;

  QApplication app(argc, argv);
  UseDesktopLook(app);
  SetHelpFile(BuiltInHelpFile);
  SetApplicationTitle("Snipcard");
  auto* form = new TForm1;
  auto* about = new TFAbout(form->Edit1);
  form->SetAboutWindow(about);
  form->show();
  int code = app.exec();
  HelpCommand(HelpQuit, 0);
  delete about;
  delete form;
  return code;
}
