/*
 * Recognises the copies that sync tools leave beside scard.txt, its sidecar and the slot file, and
 * acts on them. Every kind of file is matched by one naming rule, IsConflictCopyName. Listing
 * searches the data folder and also the folder that a linked scard.txt or sidecar leads into.
 * Copies are acted on only when they stat as regular files: slot-file copies are deleted, and
 * merged copies are moved without ever overwriting anything. All file access goes through the data
 * folder's FileSystem.
 */
#include "ConflictCopies.h"

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "EntrySidecar.h"
#include "EntryTextFile.h"
#include "SlotFile.h"

namespace {

bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The file that path finally names when it is a symbolic link; empty when it is none or the
// links go round.
std::filesystem::path LinkTarget(FileSystem& fs, std::filesystem::path path) {
  bool linked = false;
  std::string target;
  // Follows at most 16 links, and each relative target is resolved against the folder of the link
  // that holds it.
  for (int hops = 0; hops < 16 && fs.ReadLink(path.string(), &target); ++hops) {
    std::filesystem::path next(target);
    path = next.is_absolute() ? next : path.parent_path() / next;
    linked = true;
  }
  // A path that is no link gives empty, so the caller searches no second folder.
  if (!linked) return {};
  // Still a link after 16 hops is taken as a loop of links.
  if (fs.ReadLink(path.string(), &target)) return {};
  return path.lexically_normal();
}

// The names in folder that are conflict copies of one of files, sorted; by full path when
// by_path.
void AddCopiesIn(FileSystem& fs, const std::string& folder, const std::vector<std::string>& files,
                 bool by_path, std::vector<std::string>& found) {
  std::vector<std::string> names;
  if (!fs.ListFolder(folder, &names)) return;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const bool copy = std::any_of(files.begin(), files.end(), [&](const std::string& file) {
      return IsConflictCopyName(name, file);
    });
    const std::string item = by_path ? folder + "/" + name : name;
    // found is shared across calls, so a copy reached by both scard.txt and the sidecar linking
    // into one folder is listed once.
    if (copy && std::find(found.begin(), found.end(), item) == found.end()) found.push_back(item);
  }
}

}  // namespace

bool IsConflictCopyName(std::string_view name, std::string_view file) {
  // The copy's name keeps the file's stem and extension and puts the conflict between them.
  const std::size_t dot = file.rfind('.');
  // For "scard.txt", dot is 5, the stem is "scard" and the extension is ".txt". A name with no dot
  // has the whole name as its stem and an empty extension.
  const std::string_view stem = file.substr(0, dot), extension = file.substr(stem.size());
  if (name.size() <= file.size() || !EndsWith(name, extension) || !StartsWith(name, stem))
    return false;
  // The text between the stem and the extension. For "scard.sync-conflict-X.txt" it is
  // ".sync-conflict-X", and for "scard (X conflicted copy).txt" it is " (X conflicted copy)".
  const std::string_view middle = name.substr(stem.size(), name.size() - file.size());
  if (StartsWith(middle, ".sync-conflict-")) return true;
  return StartsWith(middle, " (") && EndsWith(middle, ")") &&
         middle.find("conflicted copy") != std::string_view::npos;
}

std::vector<std::string> FindConflictCopies(const DataFolder& folder) {
  FileSystem& fs = folder.Files();
  std::vector<std::string> found;
  // The sidecar is synced with scard.txt, and its copies are left by the same tools.
  const std::vector<std::string> files = {EntryTextFileName, SidecarFileName};
  AddCopiesIn(fs, folder.Path(), files, false, found);
  // Normalised like the link target, so a link that leads back into the data folder does not cause
  // it to be searched twice.
  const std::filesystem::path own = std::filesystem::path(folder.Path()).lexically_normal();
  for (const std::string& file : files) {
    const std::filesystem::path target = LinkTarget(fs, folder.File(file));
    if (!target.empty() && target.parent_path() != own)
      AddCopiesIn(fs, target.parent_path().string(), {target.filename().string()}, true, found);
  }
  return found;
}

std::vector<std::string> RemoveSlotFileConflictCopies(const DataFolder& folder) {
  FileSystem& fs = folder.Files();
  std::vector<std::string> names, removed;
  if (!fs.ListFolder(folder.Path(), &names)) return removed;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!IsConflictCopyName(name, SlotFileName)) continue;
    struct stat info {};
    const std::string path = folder.File(name);
    // A name that cannot be statted, or that is not a regular file, is left alone.
    if (fs.LinkStat(path, &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (fs.Unlink(path) == 0) removed.push_back(name);
  }
  return removed;
}

std::string SidecarCopyOf(const DataFolder& folder, const std::string& name) {
  const std::string_view text = EntryTextFileName;
  const std::size_t dot = text.rfind('.');
  if (!IsConflictCopyName(name, text)) return {};
  // What the sync tool put between the stem and the extension names the conflict.
  const std::string middle = name.substr(dot, name.size() - text.size());
  const std::string sidecar = SidecarFileName;
  const std::size_t side_dot = sidecar.rfind('.');
  // Continuing the example, "scard.utf8.txt" becomes "scard.utf8.sync-conflict-X.txt".
  std::string copy = sidecar.substr(0, side_dot) + middle + sidecar.substr(side_dot);
  struct stat info {};
  if (folder.Files().LinkStat(folder.File(copy), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return copy;
}

std::string MoveCopyAside(const DataFolder& folder, const std::string& name) {
  FileSystem& fs = folder.Files();
  struct stat info {};
  if (fs.LinkStat(folder.File(name), &info) != 0) return {};
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return {};
  }
  const std::string aside = folder.File(MergedCopiesFolderName);
  // An existing entry is accepted here. If it is not a folder, the open with O_DIRECTORY below
  // fails.
  if (fs.MakeFolder(aside, 0700) != 0 && errno != EEXIST) return {};
  // Opened without following a link: one planted in the folder's place leads nowhere.
  Descriptor from(fs, fs.Open(folder.Path(), O_RDONLY | O_DIRECTORY, 0));
  Descriptor into(fs, fs.Open(aside, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
  if (from.Fd() < 0 || into.Fd() < 0) return {};
  if (fs.StatOpen(into.Fd(), &info) != 0) return {};
  // The folder must belong to the effective user; a folder owned by anyone else is refused.
  if (info.st_uid != ::geteuid()) {
    errno = EACCES;
    return {};
  }
  const std::size_t dot = name.rfind('.');
  const std::string stem = name.substr(0, dot), extension = name.substr(stem.size());
  constexpr int Tries = 100;
  for (int n = 1; n <= Tries; ++n) {
    // For "a.txt" the targets tried are "a.txt", then "a-2.txt", and so on up to "a-100.txt".
    const std::string target = n == 1 ? name : stem + "-" + std::to_string(n) + extension;
    if (fs.MoveNoReplace(from.Fd(), name, into.Fd(), target) == 0) {
      // Both folders are synced, so the removal from one and the arrival in the other both reach
      // the disk.
      fs.Sync(into.Fd());
      fs.Sync(from.Fd());
      return std::string(MergedCopiesFolderName) + "/" + target;
    }
    // Only a taken name moves on to the next number; any other failure stops with its errno.
    if (errno != EEXIST) return {};
  }
  return {};
}
