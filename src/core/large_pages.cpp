#include "core/large_pages.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "core/memory_trim.hpp"

namespace zenip {

namespace {

// The allocator's own defaults, put back after: what it keeps free at the heap's top
// and what it leaves there before giving the rest back.
constexpr int default_top_pad = 128 * 1024;
constexpr int default_trim_threshold = 128 * 1024;
constexpr std::uintptr_t page = 4096;
constexpr std::size_t most = std::size_t{1} << 29;  // twice it still an int
// Less is not worth it: its faults cost a few milliseconds at most, and the large pages
// at its ends would hold more memory than the work uses.
constexpr std::size_t least = std::size_t{16} << 20;

std::uintptr_t heap_end() { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); }

}  // namespace

HeapInLargePages::HeapInLargePages(std::size_t bytes) {
  if (bytes < least || bytes > most) return;
  const auto pad = static_cast<int>(bytes);
  // Kept whole meanwhile: a free that reaches the heap's top would otherwise give the
  // stretch back before the work used it.
  if (::mallopt(M_TRIM_THRESHOLD, pad * 2) == 0 || ::mallopt(M_TOP_PAD, pad) == 0) return;
  grown_ = true;
  const std::uintptr_t before = heap_end();
  // A block just short of the size that gets a mapping of its own comes from the heap,
  // which grows by it and the pad unless its top holds both already. Volatile: the
  // compiler may drop an allocation freed unused.
  void* volatile probe = std::malloc(large_block_bytes - page);
  std::free(probe);
  const std::uintptr_t after = heap_end();
  if (before == ~std::uintptr_t{0} || after <= before) return;
  const std::uintptr_t start = before & ~(page - 1);
  ::madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}

HeapInLargePages::~HeapInLargePages() {
  if (!grown_) return;
  ::mallopt(M_TOP_PAD, default_top_pad);
  ::mallopt(M_TRIM_THRESHOLD, default_trim_threshold);
}

}  // namespace zenip
