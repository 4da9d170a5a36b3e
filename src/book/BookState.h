#pragma once

#include "prefs/Preferences.h"
#include "storage/EntryState.h"

// True until the start-up sequence has run to its end; it stays true for the rest of the
// run when the sequence failed part-way. While true, showing an entry leaves the focus
// alone and the commands that write the entry files are refused.
extern bool StartupPending;

// Set by the two display icons: the next layout change also restores the window style
// and re-applies the stacking.
extern bool RestyleWindow;

// Gives every program-wide state variable its start value.
void SetDefaults();
