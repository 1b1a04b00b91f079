// HeapInLargePages: what a large piece of work allocates while it lives comes in 2 MiB
// pages where the system gives them on request, and what the work left unused goes back
// to the system once it is over.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/large_pages.hpp"
#include "core/memory_trim.hpp"

namespace zenip {
namespace {

constexpr std::size_t mib = std::size_t{1} << 20;

// The process's anonymous memory held in large pages, from the kernel's own count.
std::size_t large_page_bytes() {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("AnonHugePages:", 0) == 0) {
      std::istringstream fields(line.substr(14));
      std::size_t kib = 0;
      fields >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

bool large_pages_on_request() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

// Whether the system gives a large page now to a mapping that asks for one: it may not,
// though it could, when its memory is fragmented, its defragmenting is off or a container
// turned large pages off for the process. Then the heap cannot have them either.
bool a_large_page_is_given() {
  if (!large_pages_on_request()) return false;
  constexpr std::size_t two_mib = 2 * mib;
  void* mapped = ::mmap(nullptr, 3 * two_mib, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(mapped);
  char* aligned = reinterpret_cast<char*>((at + two_mib - 1) & ~(two_mib - 1));
  const std::size_t before = large_page_bytes();
  bool given = false;
  if (::madvise(aligned, two_mib, MADV_HUGEPAGE) == 0) {
    std::fill_n(aligned, two_mib, 'x');
    given = large_page_bytes() >= before + two_mib;
  }
  ::munmap(mapped, 3 * two_mib);
  return given;
}

std::uintptr_t heap_end() { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); }

// Many small blocks, each written, as a store's load makes them.
std::vector<std::unique_ptr<char[]>> small_blocks(std::size_t total) {
  constexpr std::size_t block = 1000;
  std::vector<std::unique_ptr<char[]>> blocks;
  blocks.reserve(total / block);
  for (std::size_t made = 0; made < total; made += block) {
    blocks.emplace_back(new char[block]);
    std::fill_n(blocks.back().get(), block, 'x');
  }
  return blocks;
}

TEST(HeapInLargePages, WhatTheWorkAllocatesComesInLargePages) {
  if (!a_large_page_is_given()) GTEST_SKIP() << "this system gives no large page on request now";
  give_large_blocks_back_when_freed();
  const std::size_t before = large_page_bytes();
  std::vector<std::unique_ptr<char[]>> blocks;
  {
    HeapInLargePages heap(48 * mib);
    blocks = small_blocks(32 * mib);
  }
  // All but the stretch's ragged ends.
  EXPECT_GE(large_page_bytes(), before + 24 * mib);
}

TEST(HeapInLargePages, WhatTheWorkLeftUnusedGoesBackOnceItIsOver) {
  give_large_blocks_back_when_freed();
  const std::uintptr_t start = heap_end();
  std::vector<std::unique_ptr<char[]>> blocks;
  {
    HeapInLargePages heap(256 * mib);
    blocks = small_blocks(8 * mib);
    EXPECT_GE(heap_end(), start + 200 * mib) << "the heap did not grow for the work";
  }
  // Once the work's memory is freed, the stretch goes back with it.
  blocks.clear();
  EXPECT_LT(heap_end(), start + 32 * mib);
}

TEST(HeapInLargePages, ASmallPieceOfWorkLeavesTheHeapAsItIs) {
  give_large_blocks_back_when_freed();
  const std::uintptr_t start = heap_end();
  HeapInLargePages heap(4 * mib);
  EXPECT_EQ(heap_end(), start);
}

}  // namespace
}  // namespace zenip
