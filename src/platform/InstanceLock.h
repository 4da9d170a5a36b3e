#pragma once

#include <string>

// The lock file that keeps the program to one run per data folder, beside its other files.
inline constexpr const char* InstanceLockFileName = ".snipcard.lock";

// An exclusive flock(2) on a lock file, held for the life of the object. The kernel
// releases it when the holder ends however it ends, so a crashed or killed run never keeps
// the next one out. The file itself is created when missing and never written.
class InstanceLock {
 public:
  enum class Outcome {
    Taken,          // this object holds the lock
    HeldElsewhere,  // another open of the file holds it, as a running instance does
    Failed,         // the file could not be opened or locked; Error() tells why
  };

  // Tries to take the lock on the file at path; never waits.
  explicit InstanceLock(const std::string& path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Outcome Result() const { return outcome_; }
  // The errno of a failed attempt, else 0.
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
  int error_ = 0;
};
