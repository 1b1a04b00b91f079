#pragma once
// The memory of one parsed page's tree. The parser makes tens of thousands of small
// allocations per page (nodes, text buffers, delimiters) and frees them all again when
// the tree goes; through the system allocator that cost as much as turning the tree
// into HTML. Here they come from a few large blocks, handed out in order and given back
// all at once when the page's tree is no longer used.
//
// The parser asks for zeroed memory nearly every time. Zeroing each allocation on its
// own cost a call per piece; instead the block is zeroed a little ahead of the
// allocations, a run at a time, close enough that what is zeroed is still in the cache
// when the parser writes it.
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

  // `bytes` of uninitialised memory, aligned to 8 bytes (what the parser's types
  // need). Never returns null: the process ends when the system has no memory left,
  // as the parser itself would.
  void* allocate(std::size_t bytes);
  // `bytes` of zeroed memory, aligned as allocate's. Inline: the parser asks for this
  // for nearly every piece, and most requests fit the room zeroed already.
  void* allocate_zeroed(std::size_t bytes) {
    bytes = rounded(bytes);
    if (static_cast<std::size_t>(zeroed_ - next_) >= header + bytes) [[likely]] {
      last_ = next_;
      *reinterpret_cast<std::size_t*>(last_) = bytes;
      next_ += header + bytes;
      return last_ + header;
    }
    return take(bytes, true);
  }
  // Memory of at least `bytes` holding what `old` held (up to its size); `old` may be
  // null. The last allocation grows in place when its block has room.
  void* reallocate(void* old, std::size_t bytes);
  // Only the last allocation's room is taken back; the rest goes with the arena.
  void release(void* p);

  // The parser's types need no more than 8-byte alignment; more would cost a tenth
  // of the arena's memory in padding, and with it as many cache misses.
  static constexpr std::size_t alignment = 8;
  // Every allocation is preceded by its size, so that growing one knows what to copy.
  static constexpr std::size_t header = alignment;
  // A request's size as handed out: a whole number of alignments, never none.
  static std::size_t rounded(std::size_t bytes) {
    return bytes == 0 ? alignment : (bytes + alignment - 1) & ~(alignment - 1);
  }

 private:
  struct Block {
    char* data = nullptr;
    bool standard = false;  // else a block of one allocation's own
  };
  void* take(std::size_t bytes, bool zeroed);  // `bytes` rounded
  void* start_block(std::size_t bytes, bool zeroed);
  void zero_to(char* end);

  std::vector<Block> blocks_;
  char* next_ = nullptr;     // the free room of the newest standard block
  char* limit_ = nullptr;
  char* last_ = nullptr;     // the newest allocation (its header), for growing in place
  char* zeroed_ = nullptr;   // [next_, zeroed_) holds only zeros
};

}  // namespace zenip::render
