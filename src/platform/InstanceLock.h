#pragma once

#include <optional>

#include "DataFolder.h"
#include "IoError.h"

// An exclusive flock(2) on the data folder itself, opened read-only as a folder, held for
// the life of the object. No file in the folder takes part, so nothing a clean-up or sync
// tool does to the folder's files (removing, replacing by rename, a folder, FIFO or link of
// any name) lets a second holder in, and through any path to the folder (a bind mount, the
// folder renamed) it is the same lock. The kernel releases it when the holder ends however it
// ends, so a crashed or killed run never keeps the next one out.
class InstanceLock {
 public:
  enum class Outcome {
    Taken,          // this object holds the lock
    HeldElsewhere,  // another open of the folder holds it, as a running instance does
    Failed,         // the folder could not be opened or locked; Error() tells why
  };

  // Tries to take the lock on folder, through its file system; never waits.
  explicit InstanceLock(const DataFolder& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Outcome Result() const { return outcome_; }
  // Why a failed attempt failed (the operation, the folder and its errno); empty unless the
  // outcome is Failed.
  const std::optional<IoError>& Error() const { return error_; }

 private:
  FileSystem& fs_;
  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
  std::optional<IoError> error_;
};
