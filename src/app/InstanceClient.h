#pragma once

#include <functional>
#include <string>

#include "ChannelLine.h"
#include "ChannelPlace.h"

// What asking the instance came to: its answer; or nobody took the request (no instance, or
// it dropped the request unanswered); or no answer came in time.
struct ChannelAnswer {
  enum class Status { NoOne, Answered, TimedOut };
  Status status = Status::NoOne;
  ChannelWords words;
};

// Sends request to the instance on channel name and waits for its answer, at most
// timeout_ms in all. While nobody takes the request it tries again as long as keep_trying()
// says so, and says NoOne when it says no more; TimedOut once the time is over.
ChannelAnswer AskInstance(
    const std::string& name, const ChannelWords& request, int timeout_ms,
    const std::function<bool()>& keep_trying = [] { return false; },
    const ChannelPlaces& places = UsersChannelPlaces());

// The second start's side: asks the instance on channel name to show its window and waits
// for its answer. While nobody takes the connection, or one is dropped unanswered, it tries
// again as long as keep_trying() says so (the folder's lock still held elsewhere). Returns
// true once the instance answered, false when no answer came within timeout_ms.
bool AskToShow(
    const std::string& name, int timeout_ms,
    const std::function<bool()>& keep_trying = [] { return true; },
    const ChannelPlaces& places = UsersChannelPlaces());
