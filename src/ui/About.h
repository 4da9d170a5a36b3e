#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "Version.h"
#include "platform/qt/TopLevelWindow.h"

// The About window: the program's name and version, who makes it and a legal notice. Made
// hidden by the program entry and centred once, inside the screen's free area; shown
// without being modal. Esc hides it as "Done" does.
class TFAbout : public TopLevelWindow {
 public:
  // "Done" gives the focus back to return_focus, the main window's title field.
  explicit TFAbout(QWidget* return_focus);

  // Centres the window on the screen and fills its texts.
  void FormCreate();
  // "Done": gives the focus back to the main window's title field, then hides.
  void Button1Click();

  QWidget* Client;
  QLabel* Label1;
  QFrame* Bevel1;
  QLabel* Label2;
  QFrame* Panel1;
  QLabel* Label3;
  QPushButton* Button1;

 private:
  QPointer<QWidget> return_focus_;
};

// Where a window of width × height goes to sit in the middle of the screen: each
// coordinate the half of the difference, cut toward zero (-91 gives -45).
int CentredOffset(int screen, int window);

inline constexpr const char* AboutTitle = "Rudazodor Version " SNIPCARD_SHORT_VERSION;
inline constexpr const char* ContactBlock =
    "Snipcard is made by its own small team of developers.\r\n"
    "It is free to use and to pass on as it is.\r\n"
    "Questions and ideas are welcome through the place\r\n"
    "where you obtained your copy of the program.\r\n"
    "Thank you for using Snipcard.";
inline constexpr const char* LegalWarning =
    "This program is protected by copyright law\r\n"
    "and by international treaties.";
