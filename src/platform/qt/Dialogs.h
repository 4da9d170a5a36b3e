#pragma once

#include <functional>
#include <string>

// The two modal boxes: refusals and notices (ShowMessage), and the default error box.
// Both carry the application title as caption, one "OK" button that Enter and Esc close,
// and are centred on the screen. While the main window is shown they are transient for it
// (see WindowOwner.h). Texts are Windows-1252 bytes.

enum class DialogKind { Message, Error };

// Shows text with no icon, wrapped to at most half the screen width; returns once closed.
void ShowMessage(const std::string& text);

// Shows text with an error icon; returns once closed.
void ShowErrorBox(const std::string& text);

// Replaces the boxes, for tests that must not block on them; an empty hook restores them.
using DialogHook = std::function<void(DialogKind kind, const std::string& text)>;
void SetDialogHook(DialogHook hook);
