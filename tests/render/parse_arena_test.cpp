#include "render/parse_arena.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zenip::render {
namespace {

bool all_zero(const void* p, std::size_t bytes) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < bytes; ++i)
    if (b[i] != 0) return false;
  return true;
}

// Sizes as the parser asks for them (nodes, delimiters, text buffers), and a few over a
// standard block's share that get blocks of their own.
const std::vector<std::size_t> request_sizes = {168, 24, 1, 40, 16, 0, 168, 7, 300, 5000, 70 * 1024, 168, 2};

// Fills an arena the way a page's parse does, every byte written, and lets it go: its
// blocks are kept for the next arena of this thread, dirty.
void parse_a_dirty_page(std::size_t rounds) {
  ParseArena arena;
  for (std::size_t r = 0; r < rounds; ++r) {
    for (std::size_t size : request_sizes) {
      void* p = arena.allocate_zeroed(size);
      std::memset(p, 0xAB, size);
      void* q = arena.allocate(size);
      std::memset(q, 0xCD, size);
    }
  }
}

// The parser reads the memory it asks to be zeroed as zero: a node's fields it does not
// set, a buffer's end. The next page takes the blocks the last one wrote all over.
TEST(ParseArena, ZeroedMemoryIsZeroOnBlocksAnEarlierPageWrote) {
  for (std::size_t rounds : {1u, 40u, 400u}) {
    parse_a_dirty_page(rounds);
    ParseArena next;
    for (std::size_t r = 0; r < rounds + 40; ++r) {
      for (std::size_t size : request_sizes) {
        void* p = next.allocate_zeroed(size);
        ASSERT_TRUE(all_zero(p, size)) << "round " << r << ", " << size << " bytes, after " << rounds;
        std::memset(p, 0xEF, size);
        void* q = next.allocate(size);  // uninitialised memory may be dirty; it is written
        std::memset(q, 0x12, size);
      }
    }
  }
}

// The last allocation's room, given back and written before, is handed out again zeroed.
TEST(ParseArena, ReleasedRoomComesBackZeroed) {
  ParseArena arena;
  for (int i = 0; i < 500; ++i) {  // within one block: the growth in place has room
    void* a = arena.allocate_zeroed(100);
    std::memset(a, 0x5A, 100);
    arena.release(a);
    void* b = arena.allocate_zeroed(120);
    ASSERT_TRUE(all_zero(b, 120)) << i;
    std::memset(b, 0x5A, 120);
    void* grown = arena.reallocate(b, 400);
    ASSERT_EQ(grown, b) << "the last allocation grows in place";
    std::memset(grown, 0x5A, 400);
    arena.release(grown);
    void* c = arena.allocate_zeroed(64);
    ASSERT_TRUE(all_zero(c, 64)) << i;
  }
}

TEST(ParseArena, GrowingKeepsWhatWasWrittenAndTheAlignment) {
  ParseArena arena;
  std::vector<char*> held;
  for (std::size_t size : {1u, 24u, 168u, 4000u, 100000u}) {
    auto* p = static_cast<char*>(arena.allocate_zeroed(size));
    for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<char>(i * 7);
    arena.allocate(8);  // no longer the last: it moves when it grows
    auto* grown = static_cast<char*>(arena.reallocate(p, size * 3));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(grown) % 8, 0u);
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(grown[i], static_cast<char>(i * 7)) << size << " at " << i;
    held.push_back(grown);
  }
  EXPECT_EQ(arena.reallocate(held.front(), 2), held.front()) << "shrinking keeps the memory";
}

}  // namespace
}  // namespace zenip::render
