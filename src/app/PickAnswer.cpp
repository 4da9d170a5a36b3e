#include "PickAnswer.h"

#include <ostream>

int PickExitCode(const ChannelWords& answer, std::ostream& err) {
  // A run from before the answer told anything answers "shown" alone, as this one does.
  if (answer != ChannelWords{NotForwardAnswer}) return 0;
  err << "snipcard: the desktop did not bring Snipcard's window forward; its entry in the task "
         "bar asks for attention instead\n";
  return NotBroughtForward;
}
