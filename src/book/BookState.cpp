/*
 * Defines the start-up and restyle flags, and resets the program-wide state variables to their
 * start values.
 */
#include "BookState.h"

bool StartupPending = true;
bool RestyleWindow = false;

void SetDefaults() {
  Revision = "1.2";
  EntryCount = 0;
  // Entries count from 1, so entry 1 is current even while there are none.
  CurrentEntry = 1;
  BigDisplay = true;
  OnTop = false;
}
