#pragma once

#include <cstddef>

// Room in the heap for about `bytes` of small allocations that are about to be made and kept
// (a book's thousands of entries), made in one piece that the kernel may back with huge
// pages: the first touch of every 4 KiB page, which a virtual machine can make costly, is then
// not paid page by page. While the room lives the heap is not trimmed below it. Only a hint:
// with another C library, less than a few MiB, or a kernel without transparent huge pages,
// allocation goes on as without it.
class HeapRoom {
 public:
  explicit HeapRoom(std::size_t bytes);
  // Gives the C library back its usual thresholds; the room's unused part may then be
  // returned to the system.
  ~HeapRoom();
  HeapRoom(const HeapRoom&) = delete;
  HeapRoom& operator=(const HeapRoom&) = delete;

 private:
  bool made_ = false;
};
