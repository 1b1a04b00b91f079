#include "render/parse_arena.hpp"

#include <cstdlib>
#include <cstring>

namespace zenip::render {
namespace {

// Every allocation is preceded by its size, so that growing one knows what to copy.
constexpr std::size_t header = 16;  // keeps the 16-byte alignment of what follows
constexpr std::size_t standard_block = 64 * 1024;
// Larger requests get a block of their own rather than wasting most of a standard one.
constexpr std::size_t own_block_from = standard_block / 4;
constexpr std::size_t kept_blocks_limit = 64;  // 4 MiB kept per thread at most

struct KeptBlocks {
  std::vector<char*> blocks;
  ~KeptBlocks() {
    for (char* b : blocks) std::free(b);
  }
};
thread_local KeptBlocks kept;

std::size_t rounded(std::size_t bytes) { return (bytes + 15) & ~std::size_t{15}; }

char* system_block(std::size_t bytes) {
  void* p = std::malloc(bytes);
  if (p == nullptr) std::abort();
  return static_cast<char*>(p);
}

std::size_t& size_of(char* allocation_header) { return *reinterpret_cast<std::size_t*>(allocation_header); }

}  // namespace

ParseArena::~ParseArena() {
  for (const Block& b : blocks_) {
    if (b.standard && kept.blocks.size() < kept_blocks_limit)
      kept.blocks.push_back(b.data);
    else
      std::free(b.data);
  }
}

void* ParseArena::start_block(std::size_t bytes) {
  if (header + bytes >= own_block_from) {
    Block b{system_block(header + bytes), header + bytes, false};
    blocks_.push_back(b);
    size_of(b.data) = bytes;
    return b.data + header;  // the standard block's room stays open for what follows
  }
  Block b{nullptr, standard_block, true};
  if (!kept.blocks.empty()) {
    b.data = kept.blocks.back();
    kept.blocks.pop_back();
  } else {
    b.data = system_block(standard_block);
  }
  blocks_.push_back(b);
  next_ = b.data;
  limit_ = b.data + standard_block;
  last_ = next_;
  size_of(last_) = bytes;
  next_ += header + bytes;
  return last_ + header;
}

void* ParseArena::allocate(std::size_t bytes) {
  bytes = rounded(bytes == 0 ? 1 : bytes);
  if (header + bytes > static_cast<std::size_t>(limit_ - next_)) return start_block(bytes);
  last_ = next_;
  size_of(last_) = bytes;
  next_ += header + bytes;
  return last_ + header;
}

void* ParseArena::reallocate(void* old, std::size_t bytes) {
  if (old == nullptr) return allocate(bytes);
  char* old_header = static_cast<char*>(old) - header;
  const std::size_t old_size = size_of(old_header);
  if (bytes <= old_size) return old;
  const std::size_t wanted = rounded(bytes);
  if (old_header == last_ && wanted - old_size <= static_cast<std::size_t>(limit_ - next_)) {
    next_ += wanted - old_size;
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
  next_ = last_;
  last_ = nullptr;  // the one before is not known: it stays where it is
}

}  // namespace zenip::render
