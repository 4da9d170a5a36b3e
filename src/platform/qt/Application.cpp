#include "Application.h"

namespace {
std::string title = "snipcard";
}

std::string ApplicationTitle() {
  return title;
}
void SetApplicationTitle(const std::string& new_title) {
  title = new_title;
}
