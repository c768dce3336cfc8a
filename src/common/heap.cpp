#include "common/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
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
  // The heap grows from where the break stands, and the blocks made first
  // are the page's largest. Memory below the first huge-page boundary can
  // only have small pages, so the reservation starts one small page below
  // one: that page takes the heap's own header, which is written before the
  // advice below is given and would otherwise keep the first 2 MiB in small
  // pages. The address space skipped is never touched.
  const auto smallPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto brk = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  const auto begin = (brk + smallPage + hugePage - 1) & ~(hugePage - 1);
  const auto start = begin - smallPage;
  if (start > brk && ::sbrk(static_cast<intptr_t>(start - brk)) == reinterpret_cast<void*>(-1))
    return;
  void* block = std::malloc(reserve);
  if (block == nullptr) return;
  std::free(block);
  const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0)) & ~(hugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void releaseFreedMemory() {
  ::malloc_trim(0);
}

[[noreturn]] void exitWithoutFreeing(int status) {
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  std::exit(status);
#else
  std::_Exit(status);
#endif
}

}  // namespace quirel
