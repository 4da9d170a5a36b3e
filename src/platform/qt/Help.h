#pragma once

#include <string>

class QWidget;

// The application's help command, and the help viewer that answers it. The help document
// ships inside the program; a help file named SNIPCARD.HLP, with or without a folder and
// in any case, is that document.

inline constexpr int HelpContext = 1;   // show the topic of a context number
inline constexpr int HelpQuit = 2;      // close the viewer
inline constexpr int HelpContents = 3;  // show the contents page

void SetHelpFile(const std::string& name);
std::string HelpFile();

// Asks the viewer for command with data about the current help file; the contents page
// answers a context too. Returns false when the help file is not one the program has.
bool HelpCommand(int command, int data);

// The viewer window while it exists, else nullptr.
QWidget* HelpViewerWindow();
// The address of the page the viewer shows.
std::string HelpViewerPage();
