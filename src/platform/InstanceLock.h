#pragma once

#include <sys/types.h>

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

  // Tries to take the lock on folder, through its file system; never waits. Whoever can open
  // the folder can hold its lock: with keep_others_out, a folder of the user's own that its
  // group or others may read or write is first closed to them (those bits of its mode
  // cleared, its search bits kept, as 0755 becomes 0711), and NarrowedFrom() tells its mode.
  explicit InstanceLock(const DataFolder& folder, bool keep_others_out = false);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Outcome Result() const { return outcome_; }
  // Why a failed attempt failed (the operation, the folder and its errno); empty unless the
  // outcome is Failed.
  const std::optional<IoError>& Error() const { return error_; }
  // The mode the folder had before keep_others_out closed it; nothing when it was not changed.
  std::optional<mode_t> NarrowedFrom() const { return narrowed_from_; }
  // Whether other users can still open the folder (it is someone else's, or its mode could not
  // be changed), so that one of them could hold its lock; known with keep_others_out alone.
  bool OpenToOthers() const { return open_to_others_; }

 private:
  FileSystem& fs_;
  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
  std::optional<IoError> error_;
  std::optional<mode_t> narrowed_from_;
  bool open_to_others_ = false;
};
