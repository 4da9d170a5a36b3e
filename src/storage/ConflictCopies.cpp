#include "ConflictCopies.h"

#include <algorithm>
#include <filesystem>

#include "EntryTextFile.h"

namespace {

bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The folder of the file that path finally names when it is a symbolic link; empty when it is
// none or the links go round.
std::string LinkTargetFolder(FileSystem& fs, std::filesystem::path path) {
  bool linked = false;
  std::string target;
  for (int hops = 0; hops < 16 && fs.ReadLink(path.string(), &target); ++hops) {
    std::filesystem::path next(target);
    path = next.is_absolute() ? next : path.parent_path() / next;
    linked = true;
  }
  if (!linked) return {};
  if (fs.ReadLink(path.string(), &target)) return {};
  return path.parent_path().lexically_normal().string();
}

void AddCopiesIn(FileSystem& fs, const std::string& folder, bool by_path,
                 std::vector<std::string>& found) {
  std::vector<std::string> names;
  if (!fs.ListFolder(folder, &names)) return;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    if (IsConflictCopyName(name)) found.push_back(by_path ? folder + "/" + name : name);
}

}  // namespace

bool IsConflictCopyName(std::string_view name) {
  if (!EndsWith(name, ".txt") || name == EntryTextFileName) return false;
  if (StartsWith(name, "scard.sync-conflict-")) return true;
  // The copy's name keeps the file's and adds the conflict in parentheses.
  if (!StartsWith(name, "scard (") || !EndsWith(name, ").txt")) return false;
  std::string_view inside = name.substr(7, name.size() - 7 - 5);
  return inside.find("conflicted copy") != std::string_view::npos;
}

std::vector<std::string> FindConflictCopies(const DataFolder& folder) {
  FileSystem& fs = folder.Files();
  std::vector<std::string> found;
  AddCopiesIn(fs, folder.Path(), false, found);
  std::string beside = LinkTargetFolder(fs, folder.File(EntryTextFileName));
  std::filesystem::path own = std::filesystem::path(folder.Path()).lexically_normal();
  if (!beside.empty() && std::filesystem::path(beside) != own) AddCopiesIn(fs, beside, true, found);
  return found;
}
