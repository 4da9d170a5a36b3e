/*
 * Builds the IoError exceptions the file code throws. CodeFromErrno maps errno to a designed code,
 * IoErrorText gives each code its fixed text, and FileError makes the path absolute and normalized
 * before the error is built. Detail later splits that path into name and folder for the error
 * box's second line.
 */
#include "IoError.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "ControlCharacters.h"

IoError::IoError(int code) : std::runtime_error(IoErrorText(code)), code_(code) {}

IoError::IoError(int code, std::string operation, std::string path, int error)
    : std::runtime_error(IoErrorText(code)),
      code_(code),
      operation_(std::move(operation)),
      path_(std::move(path)),
      errno_(error) {}

IoError::IoError(int code, const std::string& text, std::string operation, std::string path,
                 int error)
    : std::runtime_error(text),
      code_(code),
      operation_(std::move(operation)),
      path_(std::move(path)),
      errno_(error) {}

std::string IoError::Detail() const {
  // An error made without a file, as IoError(code) is, has an empty path and so no second line.
  if (path_.empty()) return {};
  std::filesystem::path path(path_);
  std::string reason;
  if (errno_ != 0)
    reason = std::strerror(errno_);
  else if (operation_ == "read")
    reason = "the file ends before the whole record could be read";
  else
    reason = "only part of the data could be written";
  // For "/home/u/book.dat" with ENOENT this gives "book.dat in /home/u: " followed by strerror's
  // text for ENOENT.
  return EscapeControls(path.filename().string()) + " in " +
         EscapeControls(path.parent_path().string()) + ": " + reason;
}

std::string IoErrorText(int code) {
  switch (code) {
    case ErrorFileNotFound:
      return "File not found";
    case ErrorInvalidFilename:
      return "Invalid filename";
    case ErrorTooManyOpenFiles:
      return "Too many open files";
    case ErrorAccessDenied:
      return "File access denied";
    case ErrorReadBeyondEnd:
      return "Read beyond end of file";
    case ErrorDiskFull:
      return "Disk full";
    case ErrorInvalidNumericInput:
      return "Invalid numeric input";
    default:
      // A negative code is one that CodeFromErrno made from an errno, and it is shown as that
      // errno: -5 from EIO gives "I/O error 5".
      return "I/O error " + std::to_string(code < 0 ? -code : code);
  }
}

std::string ErrorBoxText(const std::string& text) {
  // The byte is compared as unsigned, so a UTF-8 byte at the end also counts as above the full
  // stop. An empty text stays empty.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') return text + '.';
  return text;
}

int CodeFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ErrorInvalidFilename;
    case EMFILE:
    case ENFILE:
      return ErrorTooManyOpenFiles;
    // Windows refuses a folder opened as a file, and a busy or read-only file, as access denied.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return ErrorAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return ErrorDiskFull;
    default:
      return -error;
  }
}

IoError FileError(const std::string& operation, const std::string& path, int error) {
  int code = error != 0            ? CodeFromErrno(error)
             : operation == "read" ? ErrorReadBeyondEnd
                                   : ErrorDiskFull;
  // The box names the folder as the user would find it, whatever the process's working
  // directory; where that cannot be found the path stays as it was given.
  std::error_code unknown;
  std::filesystem::path absolute = std::filesystem::absolute(path, unknown);
  // With the working directory /home/u, "data/../book" becomes "/home/u/book". The path is kept as
  // given only when absolute fails.
  std::string shown = unknown ? path : absolute.lexically_normal().string();
  return IoError(code, operation, std::move(shown), error);
}

void ThrowFileError(const std::string& operation, const std::string& path, int error) {
  throw FileError(operation, path, error);
}
