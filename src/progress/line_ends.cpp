#include "progress/line_ends.hpp"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zenip::progress {
namespace {

static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");

// A block's feeds as bits (byte i's bit has the index whose `>> byte_shift` is i), and
// whether any of its bytes needs cleaning.
struct BlockBits {
  std::uint64_t feeds = 0;
  std::uint64_t dirty = 0;
};

#if defined(__SSE2__)
constexpr std::size_t block_bytes = 16;
constexpr int byte_shift = 0;

BlockBits block_bits(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i feeds = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
  const __m128i dirty =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\x1b')));
  return {static_cast<std::uint32_t>(_mm_movemask_epi8(feeds)), static_cast<std::uint32_t>(_mm_movemask_epi8(dirty))};
}
#else
constexpr std::size_t block_bytes = 8;
constexpr int byte_shift = 3;  // the high bit of byte i is bit 8i+7
constexpr std::uint64_t ones = 0x0101010101010101ull;
constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7Full;

// The high bit of each byte of `word` that equals `byte`, exactly (no borrow between bytes).
std::uint64_t equal_bytes(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ (ones * byte);
  return ~(((x & low_bits) + low_bits) | x | low_bits);
}

BlockBits block_bits(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return {equal_bytes(word, '\n'), equal_bytes(word, '\r') | equal_bytes(word, 0x1b)};
}
#endif

}  // namespace

void find_line_ends(std::string_view text, LineEnds& ends) {
  ends.feeds.clear();
  bool dirty = false;
  std::size_t at = 0;
  for (; text.size() - at >= block_bytes; at += block_bytes) {
    const BlockBits bits = block_bits(text.data() + at);
    dirty |= bits.dirty != 0;
    for (std::uint64_t feeds = bits.feeds; feeds != 0; feeds &= feeds - 1) {
      const auto offset = static_cast<std::size_t>(std::countr_zero(feeds)) >> byte_shift;
      ends.feeds.push_back(static_cast<std::uint32_t>(at + offset));
    }
  }
  for (; at < text.size(); ++at) {
    if (text[at] == '\n') ends.feeds.push_back(static_cast<std::uint32_t>(at));
    dirty |= text[at] == '\r' || text[at] == '\x1b';
  }
  ends.needs_cleaning = dirty;
}

}  // namespace zenip::progress
