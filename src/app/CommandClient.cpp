#include "CommandClient.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ChannelPlace.h"
#include "EntryCommand.h"
#include "InstanceClient.h"
#include "platform/ControlCharacters.h"
#include "platform/DataFolder.h"
#include "platform/InstanceLock.h"
#include "storage/EntrySidecar.h"
#include "storage/EntryTextFile.h"

extern char** environ;

namespace {

constexpr int AnswerWait = 2000;  // milliseconds the running one has to answer
// How long a Snipcard started for --copy may take to open its book and answer.
constexpr int StartWait = 10000;  // milliseconds

const char* RequestOf(CommandAction action) {
  switch (action) {
    case CommandAction::List:
      return "list";
    case CommandAction::Print:
      return "print";
    case CommandAction::Copy:
      return "copy";
    default:
      return nullptr;
  }
}

// What goes to standard output: a body shown on a terminal must not drive it.
std::string Printed(const std::string& text, bool on_terminal) {
  return on_terminal ? EscapeControlsKeepingLines(text) : text;
}

// Prints the running one's answer ("done", code, out, err); nothing when it is none.
std::optional<int> Told(const ChannelAnswer& answer, std::ostream& out, std::ostream& err,
                        bool on_terminal) {
  if (answer.words.size() != 4 || answer.words[0] != "done") return std::nullopt;
  int code = 0;
  try {
    code = std::stoi(answer.words[1]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  out << Printed(answer.words[2], on_terminal);
  err << answer.words[3];
  return code;
}

// A Snipcard of the folder in a session of its own, its standard streams on /dev/null, so a
// pipe the command writes to ends with the command. The arguments are the command's own
// without --copy and its TEXT: the folder and Qt's options pass on.
bool StartInstance(const CommandLine& line, int argc, char** argv) {
  std::vector<std::string> arguments{"/proc/self/exe"};
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--copy") {
      ++i;
      continue;
    }
    if (argument.rfind("--copy=", 0) == 0) continue;
    arguments.push_back(argument);
  }
  arguments.push_back("--folder=" + line.folder);
  std::vector<char*> values;
  values.reserve(arguments.size() + 1);
  for (std::string& a : arguments) values.push_back(a.data());
  values.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&files);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_RDWR, 0);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  const int failed =
      posix_spawn(&child, "/proc/self/exe", &files, &attributes, values.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return failed == 0;
}

// Nobody runs in the folder: the command answered from the entry text file as it lies, read
// and never written; nothing when the file cannot be read, which err is told.
std::optional<EntryCommandOutcome> AnswerFromFile(const DataFolder& folder, const CommandLine& line,
                                                  std::ostream& err) {
  std::vector<EntrySlot> entries;
  try {
    entries = ImportText(folder).value_or(std::vector<EntrySlot>{});
    // Each entry's own text where the file beside scard.txt holds it.
    if (!entries.empty()) {
      const Sidecar sidecar = ReadSidecar(folder);
      for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = WithSidecarText(sidecar, static_cast<int>(i) + 1, std::move(entries[i]));
    }
  } catch (const std::exception& error) {
    err << "snipcard: cannot read " << EntryTextFileName << " in " << folder.Path() << ": "
        << error.what() << "\n";
    return std::nullopt;
  }
  return AnswerEntryCommand(
      line.action, line.text, static_cast<int>(entries.size()),
      [&](int n) { return entries[static_cast<size_t>(n - 1)].title; },
      [&](int n) { return StoredBody(entries[static_cast<size_t>(n - 1)]); });
}

}  // namespace

int CopyThroughNewInstance(const CommandLine& line, int argc, char** argv,
                           const std::string& channel, std::ostream& out, std::ostream& err) {
  if (!StartInstance(line, argc, argv)) {
    err << "snipcard: cannot start Snipcard to hold the clipboard\n";
    return 1;
  }
  ChannelAnswer answer =
      AskInstance(channel, {RequestOf(line.action), line.text}, StartWait, [] { return true; });
  if (answer.status == ChannelAnswer::Status::Answered) {
    if (std::optional<int> code = Told(answer, out, err, false)) return *code;
  }
  err << "snipcard: the Snipcard started to hold the clipboard did not answer within "
      << StartWait / 1000 << " seconds\n";
  return NoAnswer;
}

std::optional<int> RunEntryCommand(const CommandLine& line, int argc, char** argv,
                                   std::ostream& out, std::ostream& err, bool out_is_terminal,
                                   const CopyStarter& start) {
  const char* request = RequestOf(line.action);
  if (!request) return std::nullopt;
  DataFolder folder(line.folder);
  struct stat identity {};
  if (folder.Files().Stat(folder.Path(), &identity) != 0 || !S_ISDIR(identity.st_mode)) {
    err << "snipcard: the data folder " << folder.Path() << " is not there\n";
    return 1;
  }
  const std::string channel = InstanceChannelName(identity);
  // A run that holds the folder's lock is there, perhaps still opening its book: it is
  // waited for.
  auto running = [&folder] {
    return InstanceLock(folder).Result() == InstanceLock::Outcome::HeldElsewhere;
  };
  ChannelAnswer answer = AskInstance(channel, {request, line.text}, AnswerWait, running);
  if (answer.status == ChannelAnswer::Status::Answered) {
    if (std::optional<int> code = Told(answer, out, err, out_is_terminal)) return *code;
  }
  if (answer.status != ChannelAnswer::Status::NoOne) {
    err << "snipcard: the running Snipcard of this folder did not answer within 2 seconds\n";
    return NoAnswer;
  }
  std::optional<EntryCommandOutcome> outcome = AnswerFromFile(folder, line, err);
  if (!outcome) return 1;
  // A Snipcard is started only to hold a body: a name that names no entry or several, or an
  // empty body, is told as the running one would tell it, and nothing is left running.
  if (line.action == CommandAction::Copy && outcome->exit_code == 0 && outcome->entry)
    return start ? start(channel, out, err)
                 : CopyThroughNewInstance(line, argc, argv, channel, out, err);
  out << Printed(outcome->out, out_is_terminal);
  err << outcome->err;
  return outcome->exit_code;
}
