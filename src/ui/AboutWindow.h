#pragma once

#include "Version.h"
#include "platform/qt/TopLevelWindow.h"

// The About window: the program's name and version, who makes it and a legal notice. Made
// hidden and centred once on the screen, inside its free area; shown without being modal.
// "Done" and Esc hide it; the title bar's close button hides it too.
class AboutWindow : public TopLevelWindow {
  Q_OBJECT
 public:
  AboutWindow();

 Q_SIGNALS:
  // "Done" or Esc, just before the window hides: the focus goes back to the main window.
  void done();

 private:
  void Done();
};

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
