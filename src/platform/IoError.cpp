#include "IoError.h"

#include <cerrno>

IoError::IoError(int code) : std::runtime_error(IoErrorText(code)), code_(code) {}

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
      return "I/O error " + std::to_string(code);
  }
}

std::string ErrorBoxText(const std::string& text) {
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
      return error;
  }
}

IoError ErrorFromErrno(int error) {
  int code = CodeFromErrno(error);
  bool mapped = code != error || error == ENOENT;
  return mapped ? IoError(code) : IoError(code, "I/O error " + std::to_string(error));
}

void ThrowErrno(int error) {
  throw ErrorFromErrno(error);
}
