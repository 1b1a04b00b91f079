#include "render/parse_arena.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zenip::render {
namespace {

constexpr std::size_t header = ParseArena::header;
constexpr std::size_t standard_block = 64 * 1024;
// Larger requests get a block of their own rather than wasting most of a standard one.
constexpr std::size_t own_block_from = standard_block / 4;
constexpr std::size_t kept_blocks_limit = 64;  // 4 MiB kept per thread at most
// How far ahead of the allocations a block is zeroed at once: few calls, and what is
// zeroed is still in the cache when the parser writes it.
constexpr std::size_t zero_run = 2048;

// Set once the thread's kept blocks are freed: a parse kept in a static object (the
// recent parses) is freed after them as the process ends, and frees its blocks itself.
thread_local bool kept_gone = false;

struct KeptBlocks {
  std::vector<char*> blocks;
  ~KeptBlocks() {
    for (char* b : blocks) std::free(b);
    kept_gone = true;
  }
};
thread_local KeptBlocks kept;

// A zeroed block of its own comes from calloc, which knows when the system's memory is
// zero already. Standard blocks do not: calloc zeroes memory given back earlier all at
// once, a whole block ahead of its use, and the parser's writes then miss the cache
// again.
char* system_block(std::size_t bytes, bool zeroed) {
  void* p = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
  if (p == nullptr) std::abort();
  return static_cast<char*>(p);
}

std::size_t& size_of(char* allocation_header) { return *reinterpret_cast<std::size_t*>(allocation_header); }

}  // namespace

ParseArena::~ParseArena() {
  for (const Block& b : blocks_) {
    if (b.standard && !kept_gone && kept.blocks.size() < kept_blocks_limit)
      kept.blocks.push_back(b.data);
    else
      std::free(b.data);
  }
}

void ParseArena::zero_to(char* end) {
  const std::size_t room = static_cast<std::size_t>(limit_ - zeroed_);
  const std::size_t run = std::min(room, std::max(static_cast<std::size_t>(end - zeroed_), zero_run));
  std::memset(zeroed_, 0, run);
  zeroed_ += run;
}

void* ParseArena::start_block(std::size_t bytes, bool zeroed) {
  if (header + bytes >= own_block_from) {
    Block b{system_block(header + bytes, zeroed), false};
    blocks_.push_back(b);
    size_of(b.data) = bytes;
    return b.data + header;  // the standard block's room stays open for what follows
  }
  Block b{nullptr, true};
  if (!kept_gone && !kept.blocks.empty()) {
    b.data = kept.blocks.back();
    kept.blocks.pop_back();
  } else {
    b.data = system_block(standard_block, false);
  }
  blocks_.push_back(b);
  next_ = b.data;
  limit_ = b.data + standard_block;
  zeroed_ = next_;
  last_ = nullptr;
  return take(bytes, zeroed);
}

void* ParseArena::take(std::size_t bytes, bool zeroed) {
  if (header + bytes > static_cast<std::size_t>(limit_ - next_)) return start_block(bytes, zeroed);
  char* end = next_ + header + bytes;
  if (end > zeroed_) {
    if (zeroed)
      zero_to(end);
    else
      zeroed_ = end;
  }
  last_ = next_;
  size_of(last_) = bytes;
  next_ = end;
  return last_ + header;
}

void* ParseArena::allocate(std::size_t bytes) { return take(rounded(bytes), false); }

void* ParseArena::reallocate(void* old, std::size_t bytes) {
  if (old == nullptr) return allocate(bytes);
  char* old_header = static_cast<char*>(old) - header;
  const std::size_t old_size = size_of(old_header);
  if (bytes <= old_size) return old;
  const std::size_t wanted = rounded(bytes);
  if (old_header == last_ && wanted - old_size <= static_cast<std::size_t>(limit_ - next_)) {
    next_ += wanted - old_size;
    zeroed_ = std::max(zeroed_, next_);
    size_of(old_header) = wanted;
    return old;
  }
  void* grown = allocate(wanted);
  std::memcpy(grown, old, old_size);
  return grown;
}

void ParseArena::release(void* p) {
  if (p == nullptr) return;
  char* h = static_cast<char*>(p) - header;
  if (h != last_) return;
  // Zeroed again while it is still in the cache, as the room after it is.
  std::memset(last_, 0, static_cast<std::size_t>(next_ - last_));
  next_ = last_;
  last_ = nullptr;  // the one before is not known: it stays where it is
}

}  // namespace zenip::render
