#pragma once

#include <string>

// The application's title, kept by the application object: the caption of its message
// boxes. "Snipcard" once the program entry has set it.
std::string ApplicationTitle();
void SetApplicationTitle(const std::string& title);
