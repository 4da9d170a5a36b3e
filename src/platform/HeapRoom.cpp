#include "HeapRoom.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)

namespace {

// Below this the pages are few enough that touching them one by one costs nothing worth
// saving.
constexpr std::size_t LeastBytes = std::size_t{4} << 20;
// glibc takes no mmap threshold above 32 MiB; a larger book gets part of its room.
constexpr std::size_t MostBytes = std::size_t{24} << 20;
constexpr std::uintptr_t PageSize = 4096;

}  // namespace

void MakeHeapRoom(std::size_t bytes) {
  if (bytes < LeastBytes) return;
  if (bytes > MostBytes) bytes = MostBytes;
  // The room must come from the heap itself, not from a mapping of its own, and must stay
  // there once freed, for the allocations to come to be carved from it. glibc's own rule,
  // once it has given back a mapped block of this size, is the same: blocks up to that size
  // come from the heap, and the heap keeps twice that before it is trimmed. Setting them
  // here ends that rule's later adjustments, which would now never lower them anyway.
  int threshold = static_cast<int>(bytes + (std::size_t{1} << 20));
  if (mallopt(M_MMAP_THRESHOLD, threshold) != 1 || mallopt(M_TRIM_THRESHOLD, 2 * threshold) != 1)
    return;
  auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
  void* room = std::malloc(bytes);
  auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // The heap grew by the room (unless another thread's arena served it, or the heap could
  // not grow): that stretch is the one the allocations to come will touch first.
  std::uintptr_t from = (start + PageSize - 1) & ~(PageSize - 1);
  std::uintptr_t to = end & ~(PageSize - 1);
  if (room && start != static_cast<std::uintptr_t>(-1) && to > from) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the heap's own addresses, rounded to pages
    void* stretch = reinterpret_cast<void*>(from);
    madvise(stretch, to - from, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
    // Backed now, in one call, rather than at each first touch; the ends of the stretch that
    // no huge page covers gain the most. Kernels before 5.14 refuse it, which costs nothing.
    madvise(stretch, to - from, MADV_POPULATE_WRITE);
#endif
  }
  std::free(room);
}

#else

void MakeHeapRoom(std::size_t) {}

#endif
