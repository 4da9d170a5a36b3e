#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DataFolder.h"
#include "FileSnapshot.h"
#include "FileSystem.h"
#include "OpenFolder.h"

// Reads a text file line by line with the line rules of the entry and preferences files:
// a line ends at CR or at CR LF, and the line end is not part of the line; a lone LF is a
// character of the line; character 26 ends the file; reading at the end yields an empty
// line. Every read is checked and throws IoError. The destructor closes a file still open.
class TextFileReader {
 public:
  // A reader of files reached through fs.
  explicit TextFileReader(FileSystem& fs) : fs_(fs) {}
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens the file at path for reading; anything but a regular file (a symbolic link too) is
  // refused with code 5.
  // A failed open leaves the file not open.
  void Open(const std::string& path);

  // Returns the next line, or an empty line at the end of the file.
  std::string ReadLine();
  // The same, into line, reusing its storage.
  void ReadLine(std::string& line);
  // The same, as a view that stays valid until the next call on this reader: a line that
  // lies wholly in the buffer is not copied.
  std::string_view NextLine();

  // True when no character is left before the end of the file (or a character 26).
  bool AtEnd() { return position_ >= length_ && !Fill(); }

  // The size in bytes of the file open, as it was when opened.
  long long Size() const { return size_; }

  void Close();

 private:
  // Makes sure the buffer holds an unread character; false at the end of the file.
  bool Fill();

  FileSystem& fs_;
  std::string path_;
  int fd_ = -1;
  std::vector<char> buffer_;
  // A line of NextLine that runs past the end of the buffer, gathered.
  std::string spill_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool ended_ = false;
  long long size_ = 0;
};

// Writes a text file anew, each line ending in CR LF, through a buffer. The old file
// of that name is replaced only when Close succeeds: the lines go to a temporary file in
// the same folder, which is flushed, synced and put in the old one's place. Until then, and
// after any failure, the old file stays exactly as it was and the temporary file is
// removed. The new file keeps the old file's permission bits. A symbolic link is never
// followed: where one stands at the name, the writer refuses it (code 5).
class TextFileWriter {
 public:
  // What a guarded Close is told of the file it has just moved out of the name: its version,
  // or nothing when there was none. It answers whether that is the version it expected.
  using ExpectOld = std::function<bool(const std::optional<FileSnapshot>& old)>;

  // A writer of files reached through fs.
  explicit TextFileWriter(FileSystem& fs) : fs_(fs) {}
  // Abandons an unfinished file: the temporary file is removed, the old file untouched.
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Starts the new content of the file at path, in path's folder. Throws code 5 when it
  // exists and may not be written or is no regular file (a symbolic link included).
  void Rewrite(const std::string& path);
  // The same for the file name in folder, which must outlive the writer.
  void Rewrite(const OpenFolder& folder, const std::string& name);

  // Appends line and CR LF. A refused write may be reported here or at a later call.
  void WriteLine(std::string_view line);
  // Appends head, then rest, then CR LF.
  void WriteLine(std::string_view head, std::string_view rest);

  // Writes what is buffered and puts the new file in place of the old one. may_replace, when
  // given, is asked once the new file is complete and synced, just before it takes the old
  // one's place: when it says no (or throws), the old file stays, and Close returns false.
  // expect_old, when given, guards the replacing itself: the new file and the old one trade
  // names in one step (renameat2's exchange), and when what came out is not what expect_old
  // expected (or it throws) they trade back, so that a version another program put in place
  // at any moment before stays, and Close returns false. Where the file system cannot
  // exchange, the old file is looked at just before a plain rename instead.
  bool Close(const std::function<bool()>& may_replace = {}, const ExpectOld& expect_old = {});

  // After Close: the new file's version as written, taken from its own descriptor, so that
  // a file another program renames into its place just after is never taken for it.
  const FileSnapshot& Written() const { return written_; }
  // After a guarded Close: whether the file system could not exchange, so that the old file
  // was looked at just before a plain rename instead (said once a run on standard error).
  bool CheckedWithoutExchange() const { return checked_without_exchange_; }

 private:
  void Flush();
  // Puts the temporary file in the name's place as Close describes; false when expect_old
  // refused what it found there.
  bool Replace(const ExpectOld& expect_old);
  std::optional<FileSnapshot> VersionAt(const std::string& name);

  FileSystem& fs_;
  std::unique_ptr<OpenFolder> own_folder_;
  const OpenFolder* folder_ = nullptr;
  std::string name_;
  std::string target_;
  std::string temporary_;
  FileSnapshot written_;
  int fd_ = -1;
  bool checked_without_exchange_ = false;
  std::string buffer_;
  ContentHash hash_;
};

// The file that path finally names, symbolic links followed (it need not exist). Throws
// IoError on a link that cannot be read or a loop.
std::string ResolveLinks(FileSystem& fs, const std::string& path);

// Removes from folder the temporary files that a TextFileWriter for one of names left behind
// when its process died before it could finish: ".NAME.new-PID-N". Only for a caller that
// knows no other process writes these files now. Returns how many went.
int RemoveStaleReplacements(const DataFolder& folder, const std::vector<std::string>& names);

// The files of each folder whose permission bits every file made anew there takes, the
// first found: a user who keeps the entries to themselves keeps all of the program's files
// so. The slot file was made with the text file's bits, so a text file deleted from outside
// comes back as it was.
inline constexpr const char* ModeModelNames[] = {"scard.txt", "scards.dat"};

// The permission bits to open a file made anew at path with: those of the first of
// ModeModelNames in the same folder that is a regular file, else 0666. The umask narrows
// them as ever.
mode_t NewFileMode(FileSystem& fs, const std::string& path);
