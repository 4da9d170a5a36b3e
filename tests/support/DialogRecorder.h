/*
 * Records dialogs for tests: construction sets a hook that appends each dialog's kind and text to
 * shown in order, destruction clears the hook, and Messages and Errors filter shown by kind.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/qt/Dialogs.h"

// Records the boxes that would have been shown, instead of blocking on them.
class DialogRecorder {
 public:
  struct Shown {
    DialogKind kind;
    std::string text;
    bool operator==(const Shown&) const = default;
  };

  DialogRecorder() {
    // The hook captures this, so the recorder must stay at its address while the hook is set.
    SetDialogHook([this](DialogKind kind, const std::string& text) {
      shown.push_back({kind, text});
    });
  }
  ~DialogRecorder() { SetDialogHook(nullptr); }

  std::vector<std::string> Messages() const { return Texts(DialogKind::Message); }
  std::vector<std::string> Errors() const { return Texts(DialogKind::Error); }

  std::vector<Shown> shown;

 private:
  std::vector<std::string> Texts(DialogKind kind) const {
    std::vector<std::string> texts;
    for (const auto& s : shown)
      if (s.kind == kind) texts.push_back(s.text);
    return texts;
  }
};
