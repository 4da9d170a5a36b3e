#pragma once

#include <string>
#include <vector>

#include "platform/ControlCharacters.h"
#include "platform/TextHelpers.h"
#include "storage/EntryTextFile.h"

// The texts the entry book shows through its view: the refusals of commands, the notices
// after them and the questions before them.

inline constexpr const char* TooManyEntriesText = "A Maximum of 5o Entries is Supported.";
inline constexpr const char* SingleEntryText = "Cannot Delete Single Entry";
inline constexpr const char* ShortenedText = "Entry will be shortened to max. of 1020 Characters.";
inline constexpr const char* BookNotOpenText =
    "The entries could not be opened, so no change can be saved. Mend the problem shown at "
    "start-up and start Snipcard again.";
inline constexpr const char* NoClipboardTextText =
    "The clipboard holds no text, so no entry was made.";
// Followed by the name the unreadable file was kept under and a full stop.
inline constexpr const char* NoEntryReadText =
    "No entry could be read from scard.txt, so a new book was started. The old file was kept "
    "as ";

// The same for a file another program wrote while the book was open; the name it was kept under,
// a full stop and BookKeptText follow.
inline constexpr const char* NoEntryReadOutsideText =
    "Another program wrote a scard.txt from which no entry could be read. It was kept as ";

// The notice at start for an entry text file in another form than Snipcard writes (UTF-8,
// UTF-16, lines ending in LF alone): how it was read, and the copy kept of the file as it was.
inline std::string OtherFormText(const ImportFindings& found, const std::string& kept) {
  std::string text = "scard.txt was read";
  if (found.form == TextForm::Utf8) text += " as UTF-8 text";
  if (found.form == TextForm::Utf16LE || found.form == TextForm::Utf16BE) text += " as UTF-16 text";
  if (found.lf_lines)
    text += found.form == TextForm::Windows1252 ? " with lines ending in LF"
                                                : ", its lines ending in LF";
  return text +
         ", as Linux tools write it. The next change stores it in Snipcard's own form "
         "(Windows-1252, with scard.utf8.txt beside it for what that cannot hold); the file as it "
         "was is kept as " +
         kept + ".";
}

// The notice at start for an entry text file that holds more than the book keeps: what was
// cut, and the name of the copy kept of the file as it was.
inline std::string CutOnStartText(const ImportFindings& found, const std::string& kept) {
  std::string text = "scard.txt holds more than Snipcard keeps:";
  const char* separator = " ";
  auto add = [&](int count, const char* one, const char* many, const char* what) {
    if (count <= 0) return;
    text += separator + DecimalText(count) + " " + (count == 1 ? one : many) + what;
    separator = ", ";
  };
  add(found.entries_past_count, "entry", "entries", " past the count on line 3");
  add(found.long_titles, "title", "titles", " over 80 characters");
  add(found.long_bodies, "body", "bodies", " over 1020 characters");
  add(found.long_body_lines, "body line", "body lines", " over 100 characters");
  return text + ". The file as it was is kept as " + kept +
         "; the next change rewrites scard.txt without what was cut.";
}

// The error of a start that ran out of memory, the entry text file being bytes long (0 when
// not known).
inline std::string OutOfMemoryText(long long bytes) {
  constexpr long long KiB = 1024, MiB = 1024 * KiB;
  std::string size;
  if (bytes >= MiB)
    size = " (" + DecimalText(static_cast<long>((bytes + MiB / 2) / MiB)) + " MB)";
  else if (bytes > 0)
    size = " (" + DecimalText(static_cast<long>((bytes + KiB - 1) / KiB)) + " KB)";
  return "Snipcard ran out of memory while reading scard.txt" + size + ". Nothing was changed.";
}

// The notice after a paste that stored count characters as "?".
inline std::string UnstorableText(int count) {
  return DecimalText(count) + (count == 1 ? " character" : " characters") +
         " cannot be stored in Snipcard's files and " + (count == 1 ? "was" : "were") +
         " saved as '?'.";
}

// The question before a save that would store count characters as "?".
inline std::string UnstorableQuestionText(int count) {
  return DecimalText(count) + (count == 1 ? " character" : " characters") +
         " cannot be stored in Snipcard's files and would be saved as '?'.";
}

// The question before a command that would throw away the edits of entry n.
inline std::string SaveChangesText(int n) {
  return "Save the changes to entry " + DecimalText(n) + "?";
}

// The notice after a command that found scard.txt changed by another program and read it again
// instead of writing over it.
inline constexpr const char* ChangedOutsideText =
    "scard.txt was changed by another program, so Snipcard now shows that version. The command "
    "was not carried out.";
// Added to it when the fields held text not yet stored, which they still show.
inline constexpr const char* TypedTextKeptText =
    "\n\nYour text is still in the fields: give the command again to store it in this version.";
// The notice after a command that found scard.txt changed by another program and merged that
// version with its own, entry by entry.
inline constexpr const char* MergedOutsideText =
    "scard.txt was changed by another program. Snipcard merged that version with its own, entry "
    "by entry, and stored both.";
// What a conflict's second entry is called: its title followed by this.
inline constexpr const char* OtherVersionMark = " (other version)";
// Added to a merge notice when entries were changed on both sides differently.
inline std::string BothEditedText(int count) {
  return std::string("\n\n") + std::to_string(count) +
         (count == 1 ? " entry was" : " entries were") +
         " changed on both sides differently: the other version of each is kept as an entry of "
         "its own after it, its title ending in \"" +
         OtherVersionMark + "\".";
}
// The notice after conflict copies of scard.txt were merged into the book: each copy's name, as
// shown, and where it went (empty: it could not be moved and stays where it was), and whether
// it held anything the book did not.
struct MergedCopy {
  std::string name, moved_to;
  bool added = false;
};
inline std::string MergedCopiesText(const std::vector<MergedCopy>& copies) {
  std::string text = copies.size() == 1
                         ? "A sync tool kept another machine's version of scard.txt beside it. "
                           "Snipcard merged it into the book, entry by entry:"
                         : "A sync tool kept other machines' versions of scard.txt beside it. "
                           "Snipcard merged them into the book, entry by entry:";
  bool stayed = false;
  for (const MergedCopy& copy : copies) {
    text += "\n" + copy.name + (copy.added ? "" : " (nothing new)");
    text += copy.moved_to.empty() ? " stays where it is" : " moved to " + copy.moved_to;
    stayed = stayed || copy.moved_to.empty();
  }
  if (stayed) text += "\nA copy that stays could not be moved: Snipcard leaves it alone.";
  return text;
}
// The notice after a command that found scard.txt gone and wrote it anew.
inline constexpr const char* WrittenAgainText =
    "scard.txt was missing, so Snipcard has written it again from the entries it shows.";
// The error of a command whose data folder is gone; the folder's path follows it.
inline constexpr const char* FolderGoneText =
    "The data folder was removed or renamed while Snipcard ran, so nothing was saved";
// The error of a command that would write scard.txt through a link that Snipcard did not start
// with, or one to a file that is not the user's: it is read, never written through.
inline constexpr const char* LinkRefusedText =
    "scard.txt is a link that Snipcard did not start with, or one to a file that is not yours, "
    "so nothing was saved. Snipcard writes through a link only when it is one you made to your "
    "own file when Snipcard starts: check the link, then start Snipcard again";
// Added to the notice after an outside file from which no entry could be read: the book shown
// stays and is written anew.
inline constexpr const char* BookKeptText =
    " Snipcard has written the entries it showed into a new scard.txt.";

// The notice for the copies of scard.txt that a sync tool kept after a conflict.
inline std::string ConflictCopiesText(const std::vector<std::string>& names) {
  std::string text = names.size() == 1
                         ? "A sync tool kept another machine's version of scard.txt beside it:"
                         : "A sync tool kept other machines' versions of scard.txt beside it:";
  for (const std::string& name : names) text += "\n" + EscapeControls(name);
  return text +
         "\nSnipcard reads only scard.txt. Open the copy in a text editor to take over what you "
         "need from it, then delete it.";
}
