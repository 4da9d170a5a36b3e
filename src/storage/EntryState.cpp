/*
 * Gives the shared book counters their starting values: no entries, entry 1 current.
 */
#include "EntryState.h"

int EntryCount = 0;
int CurrentEntry = 1;
std::string Revision = "1.2";
