#pragma once

#include <stdexcept>
#include <string>

// The error every failed file operation raises. Its code and text are the ones the entry and
// preferences files report to the user (the designed codes below, as Windows numbers them);
// beside them it keeps what failed: the operation, the file's path and the errno.
//
// A system error without a designed code has the code -errno, so that it never reads as
// one of the designed codes (EIO is 5, as is access denied); its text is "I/O error
// <errno>".
class IoError : public std::runtime_error {
 public:
  // The error of code, with its text, that no file operation gave (a slot never written).
  explicit IoError(int code);
  // The error of code, with its text, that operation on the file at path gave with errno
  // error (0 when the system reported none). FileError builds these.
  IoError(int code, std::string operation, std::string path, int error);
  // The same with a text of its own in place of the designed one, for a failure that the
  // designed texts do not describe.
  IoError(int code, const std::string& text, std::string operation, std::string path, int error);

  int Code() const { return code_; }
  // What failed ("open", "read", "write", ...) and on which file; empty when no file was
  // involved. The path is absolute when the working directory could be found.
  const std::string& Operation() const { return operation_; }
  const std::string& Path() const { return path_; }
  // The errno the system gave, or 0.
  int Errno() const { return errno_; }

  // The second line of the error box: "<file name> in <folder>: <reason>", the reason the
  // system's text for the errno, or words for a transfer done only in part, the name and the
  // folder with their control characters escaped. Empty when no file was involved.
  std::string Detail() const;

 private:
  int code_;
  std::string operation_;
  std::string path_;
  int errno_ = 0;
};

inline constexpr int ErrorFileNotFound = 2;
inline constexpr int ErrorInvalidFilename = 3;
inline constexpr int ErrorTooManyOpenFiles = 4;
inline constexpr int ErrorAccessDenied = 5;
inline constexpr int ErrorReadBeyondEnd = 100;
inline constexpr int ErrorDiskFull = 101;
inline constexpr int ErrorInvalidNumericInput = 106;

// The text shown for code: "File not found", "Disk full", ..., "I/O error <errno>" for a
// negative code, "I/O error <code>" for any other.
std::string IoErrorText(int code);

// The text of the error box: a full stop is appended when the last character's code is
// above that of the full stop (so "Disk full" becomes "Disk full." and "abc." stays).
std::string ErrorBoxText(const std::string& text);

// The code of errno value error: a designed code where one fits, else -error.
int CodeFromErrno(int error);

// The error of operation on the file at path, which failed with errno error. Error 0 stands
// for a transfer the system carried out only in part: "Read beyond end of file" for the
// operation "read", "Disk full" for any other. Every failed file operation is raised as one
// of these.
IoError FileError(const std::string& operation, const std::string& path, int error);

// Throws FileError(operation, path, error).
[[noreturn]] void ThrowFileError(const std::string& operation, const std::string& path, int error);
