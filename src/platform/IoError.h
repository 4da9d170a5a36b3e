#pragma once

#include <stdexcept>
#include <string>

// The error every failed file operation raises. The code is the one the entry and
// preferences files report to the user: an operating-system code as Windows numbers it
// (2, 3, 4, 5 ...), 100 for a short read, 101 for a short write.
class IoError : public std::runtime_error {
 public:
  // The error with the text of code.
  explicit IoError(int code);
  IoError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}

  int Code() const { return code_; }

 private:
  int code_;
};

inline constexpr int ErrorFileNotFound = 2;
inline constexpr int ErrorInvalidFilename = 3;
inline constexpr int ErrorTooManyOpenFiles = 4;
inline constexpr int ErrorAccessDenied = 5;
inline constexpr int ErrorReadBeyondEnd = 100;
inline constexpr int ErrorDiskFull = 101;
inline constexpr int ErrorInvalidNumericInput = 106;

// The text shown for code: "File not found", "Disk full", ... or "I/O error <code>".
std::string IoErrorText(int code);

// The text of the error box: a full stop is appended when the last character's code is
// above that of the full stop (so "Disk full" becomes "Disk full." and "abc." stays).
std::string ErrorBoxText(const std::string& text);

// Maps an errno value to the code above; every errno the program meets goes through here.
// Any other errno is its own code.
int CodeFromErrno(int error);

// The error for errno value error. An errno without a code of its own reads
// "I/O error <errno>", even where its number equals one of the codes above (EIO is 5).
IoError ErrorFromErrno(int error);

// Throws ErrorFromErrno(error).
[[noreturn]] void ThrowErrno(int error);
