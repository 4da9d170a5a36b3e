/*
 * Reads and writes fixed-size records one whole record at a time, turning each failure into an
 * IoError as soon as it happens.
 */
#include "RecordFile.h"

#include <fcntl.h>

#include <cerrno>

#include "FileSystem.h"
#include "IoError.h"

RecordFile::~RecordFile() {
  if (fd_ >= 0) Files().Close(fd_);
}

void RecordFile::OpenOrCreate(const std::string& name) {
  int fd = Files().Open(name, O_RDWR | O_CREAT, 0666);
  if (fd < 0) ThrowErrno(errno);
  fd_ = fd;
}

void RecordFile::Seek(long n) {
  if (Files().Seek(fd_, static_cast<off_t>(n) * static_cast<off_t>(record_size_)) < 0)
    ThrowErrno(errno);
}

void RecordFile::ReadRecord(char* buffer) {
  std::size_t done = 0;
  // read may return fewer bytes than asked, so it is repeated until the record is full; a read of
  // zero means the file ended first.
  while (done < record_size_) {
    ssize_t n = Files().Read(fd_, buffer + done, record_size_ - done);
    if (n < 0) ThrowErrno(errno);
    if (n == 0) throw IoError(ErrorReadBeyondEnd);
    done += static_cast<std::size_t>(n);
  }
}

void RecordFile::WriteRecord(const char* buffer) {
  ssize_t n = Files().Write(fd_, buffer, record_size_);
  if (n < 0) ThrowErrno(errno);
  if (static_cast<std::size_t>(n) < record_size_) throw IoError(ErrorDiskFull);
}

void RecordFile::Close() {
  int fd = fd_;
  // Cleared before the close, so that the destructor never closes the descriptor again, even when
  // this close throws.
  fd_ = -1;
  if (Files().Close(fd) < 0) ThrowErrno(errno);
}
