#include "common/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace quirel {

// A page is assembled in a few buffers of megabytes each. Keeping freed
// memory in the heap instead of handing every large block back to the system
// spares thousands of page faults per page; reserving the heap up front and
// asking for transparent huge pages on it turns most of the remaining ones
// into one fault per 2 MiB. The reservation is address space only: memory is
// used as it is touched.
void prepareHeap() {
  constexpr std::size_t reserve = 32 << 20;
  constexpr std::uintptr_t hugePage = 2 << 20;
  ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
  // Threads that render pages side by side share this heap: an arena of
  // their own would start small and grow by copying and faulting, just
  // what the reservation below spares the main thread.
  ::mallopt(M_ARENA_MAX, 1);
  void* block = std::malloc(reserve);
  if (block == nullptr) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + hugePage - 1) & ~(hugePage - 1);
  std::free(block);
  const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0)) & ~(hugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void releaseFreedMemory() {
  ::malloc_trim(0);
}

}  // namespace quirel
