#pragma once

#include <cstddef>
#include <string>

// A file of fixed-size records, opened for reading and writing. Every operation is
// checked at once and throws IoError on failure. The destructor closes a file that is
// still open without reporting anything, so the close happens on every way out while
// the error shown stays that of the operation that failed.
class RecordFile {
 public:
  explicit RecordFile(std::size_t record_size) : record_size_(record_size) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens name for reading and writing, creating it empty when it does not exist.
  // A failed open leaves the file not open.
  void OpenOrCreate(const std::string& name);

  // Positions at record n; positioning past the end of the file is allowed.
  void Seek(long n);

  // Reads one whole record into buffer (record_size bytes) and advances past it.
  // Throws code 100 when fewer bytes than a whole record remain.
  void ReadRecord(char* buffer);

  // Writes one whole record and advances past it. Throws code 101 when only part of it
  // was written.
  void WriteRecord(const char* buffer);

  // Closes the file, reporting a failed close.
  void Close();

 private:
  std::size_t record_size_;
  int fd_ = -1;
};
