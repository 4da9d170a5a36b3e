#include "EntryCommand.h"

#include <vector>

#include "book/EntryNames.h"
#include "platform/ControlCharacters.h"
#include "platform/TextHelpers.h"

std::string BodyAsUtf8(const std::string& body) {
  std::string text;
  text.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\r') {
      text += body[i];
    } else {
      text += '\n';
      if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
    }
  }
  return text;
}

namespace {

// A title as a line of a terminal shows it: a title comes from a file another machine may
// have written.
std::string ShownTitle(const std::string& title) {
  return EscapeControls(TrimmedTitle(title));
}

}  // namespace

EntryCommandOutcome AnswerEntryCommand(CommandAction action, const std::string& text, int count,
                                       const std::function<std::string(int n)>& title_of,
                                       const std::function<std::string(int n)>& body_of) {
  EntryCommandOutcome outcome;
  std::vector<std::string> titles;
  for (int n = 1; n <= count; ++n) titles.push_back(title_of(n));
  if (action == CommandAction::List) {
    for (int n = 1; n <= count; ++n)
      outcome.out += std::to_string(n) + '\t' + ShownTitle(titles[n - 1]) + '\n';
    return outcome;
  }
  const std::vector<int> found = EntriesNamed(titles, text);
  if (found.size() != 1) {
    outcome.exit_code = NoSuchEntry;
    if (found.empty()) {
      outcome.err = "snipcard: no entry is named '" + EscapeControls(text) + "'\n";
    } else {
      outcome.err = "snipcard: '" + EscapeControls(text) + "' names several entries:\n";
      for (int n : found)
        outcome.err += std::to_string(n) + '\t' + ShownTitle(titles[n - 1]) + '\n';
    }
    return outcome;
  }
  const int n = found.front();
  if (action == CommandAction::Print) {
    outcome.out = BodyAsUtf8(body_of(n));
  } else if (Trim(body_of(n)).empty()) {
    // A pick of such an entry leaves the clipboard alone; so does --copy, and says so.
    outcome.err = "snipcard: entry " + std::to_string(n) + " '" + ShownTitle(titles[n - 1]) +
                  "' is empty: the clipboard was left as it was\n";
    return outcome;
  }
  outcome.entry = n;
  return outcome;
}
