#pragma once

#include <functional>

// Runs an event handler's body so that no exception reaches Qt's event loop: an I/O error
// (or any other) ends the body and is shown in the error box, its text with the full-stop
// rule. Returns false when the body failed.
bool Guarded(const std::function<void()>& body);
