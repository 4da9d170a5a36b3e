#include "EntryCommand.h"

#include <vector>

#include "book/EntryNames.h"
#include "platform/TextHelpers.h"
#include "platform/qt/Windows1252.h"

namespace {

std::string Utf8(const std::string& windows1252) {
  return FromWindows1252(windows1252).toStdString();
}

}  // namespace

std::string BodyAsUtf8(const std::string& body) {
  QString text = FromWindows1252(body);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text.toStdString();
}

EntryCommandOutcome AnswerEntryCommand(CommandAction action, const std::string& text, int count,
                                       const std::function<std::string(int n)>& title_of,
                                       const std::function<std::string(int n)>& body_of) {
  EntryCommandOutcome outcome;
  std::vector<std::string> titles;
  for (int n = 1; n <= count; ++n) titles.push_back(title_of(n));
  if (action == CommandAction::List) {
    for (int n = 1; n <= count; ++n)
      outcome.out += std::to_string(n) + '\t' + Utf8(TrimmedTitle(titles[n - 1])) + '\n';
    return outcome;
  }
  // A name with a character the entry files cannot hold names no entry.
  const QString name = QString::fromStdString(text);
  std::vector<int> found;
  if (UnstorableCharacters(name) == 0) found = EntriesNamed(titles, ToWindows1252(name));
  if (found.size() != 1) {
    outcome.exit_code = NoSuchEntry;
    if (found.empty()) {
      outcome.err = "snipcard: no entry is named '" + text + "'\n";
    } else {
      outcome.err = "snipcard: '" + text + "' names several entries:\n";
      for (int n : found)
        outcome.err += std::to_string(n) + '\t' + Utf8(TrimmedTitle(titles[n - 1])) + '\n';
    }
    return outcome;
  }
  const int n = found.front();
  if (action == CommandAction::Print) {
    outcome.out = BodyAsUtf8(body_of(n));
  } else if (Trim(body_of(n)).empty()) {
    // A pick of such an entry leaves the clipboard alone; so does --copy, and says so.
    outcome.err = "snipcard: entry " + std::to_string(n) + " '" +
                  Utf8(TrimmedTitle(titles[n - 1])) +
                  "' is empty: the clipboard was left as it was\n";
    return outcome;
  }
  outcome.entry = n;
  return outcome;
}
