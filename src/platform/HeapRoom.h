#pragma once

#include <cstddef>

// Makes room in the heap for about `bytes` of small allocations that are about to be made and
// kept (a book's thousands of entries), in one piece that the kernel backs at once, with huge
// pages where it can: the first touch of every 4 KiB page, which a virtual machine can make
// costly, is then not paid page by page. Leaves the C library's thresholds where its own
// adjustment would put them after a block of that size. Only a hint: with another C library,
// less than a few MiB, or a kernel without transparent huge pages, nothing changes.
void MakeHeapRoom(std::size_t bytes);
