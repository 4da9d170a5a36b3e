#pragma once

// How a second start in a data folder reaches the run that already works there: a Unix
// socket named after the folder's identity, in a folder only the user can create things
// in. The second start asks the running one to bring its window forward; the running one
// does so and answers. Both sides check that the other is the same user.

#include "ChannelLine.h"     // the words of a request or an answer as one line
#include "ChannelPlace.h"    // where the socket lies, and its name
#include "InstanceClient.h"  // the second start's side: asking
#include "InstanceServer.h"  // the running instance's side: serving
