#pragma once

#include <optional>

#include "DataFolder.h"
#include "IoError.h"

// The lock file that keeps the program to one run per data folder, beside its other files.
inline constexpr const char* InstanceLockFileName = ".snipcard.lock";

// An exclusive flock(2) on the folder's lock file, held for the life of the object. The
// kernel releases it when the holder ends however it ends, so a crashed or killed run never
// keeps the next one out. The file itself is created when missing and never written.
class InstanceLock {
 public:
  enum class Outcome {
    Taken,          // this object holds the lock
    HeldElsewhere,  // another open of the file holds it, as a running instance does
    Failed,         // the file could not be opened or locked; Error() tells why
  };

  // Tries to take the lock on the lock file in folder, through its file system; never waits.
  explicit InstanceLock(const DataFolder& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Outcome Result() const { return outcome_; }
  // Why a failed attempt failed (the operation, the lock file and its errno); empty unless
  // the outcome is Failed.
  const std::optional<IoError>& Error() const { return error_; }

 private:
  FileSystem& fs_;
  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
  std::optional<IoError> error_;
};
