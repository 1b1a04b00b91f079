#pragma once
// The memory of one parsed page's tree. The parser makes tens of thousands of small
// allocations per page (nodes, text buffers, delimiters) and frees them all again when
// the tree goes; through the system allocator that cost as much as turning the tree
// into HTML. Here they come from a few large blocks, handed out in order and given back
// all at once when the page's tree is no longer used.
//
// Not thread-safe: one arena is filled by one thread at a time. Standard blocks a
// released arena gave back are kept (up to a limit) for the next page parsed on the
// same thread.
#include <cstddef>
#include <vector>

namespace zenip::render {

class ParseArena {
 public:
  ParseArena() = default;
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;
  ~ParseArena();

  // `bytes` of uninitialised memory, aligned for any type. Never returns null: the
  // process ends when the system has no memory left, as the parser itself would.
  void* allocate(std::size_t bytes);
  // Memory of at least `bytes` holding what `old` held (up to its size); `old` may be
  // null. The last allocation grows in place when its block has room.
  void* reallocate(void* old, std::size_t bytes);
  // Only the last allocation's room is taken back; the rest goes with the arena.
  void release(void* p);

 private:
  struct Block {
    char* data = nullptr;
    std::size_t size = 0;
    bool standard = false;
  };
  void* start_block(std::size_t bytes);

  std::vector<Block> blocks_;
  char* next_ = nullptr;   // the free room of the newest standard block
  char* limit_ = nullptr;
  char* last_ = nullptr;   // the newest allocation (its header), for growing in place
};

}  // namespace zenip::render
