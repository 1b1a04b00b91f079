#pragma once
// Finding the bytes a JSON string cannot hold as they are: the quote, the backslash
// and the control characters below U+0020. The reader stops at them to end a string
// or decode an escape, the writer to escape them; everything between is copied whole.
//
// Most strings hold none of these bytes, so the scan tests eight bytes at a time: a
// 64-bit word is loaded and each of its bytes compared at once with plain integer
// arithmetic; where SSE2 is at hand, sixteen bytes at a time.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zenip::json::scan {

static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");

inline constexpr std::uint64_t ones = 0x0101010101010101;
inline constexpr std::uint64_t high_bits = 0x8080808080808080;

// The high bit of each byte of `word` that is zero. Exact up to the first such byte
// (a borrow may flag bytes after it), which is all a scan for the first one needs.
constexpr std::uint64_t zero_bytes(std::uint64_t word) { return (word - ones) & ~word & high_bits; }

// The high bit of each byte of `word` that is `"`, `\` or below 0x20; exact up to the
// first such byte, as for zero_bytes.
constexpr std::uint64_t special_bytes(std::uint64_t word) {
  std::uint64_t below_space = (word - ones * 0x20) & ~word & high_bits;
  return zero_bytes(word ^ (ones * '"')) | zero_bytes(word ^ (ones * '\\')) | below_space;
}


inline constexpr auto special_table = [] {
  std::array<bool, 256> table{};
  for (std::size_t b = 0; b < table.size(); ++b) table[b] = b < 0x20 || b == '"' || b == '\\';
  return table;
}();

constexpr bool is_special(char byte) { return special_table[static_cast<unsigned char>(byte)]; }

// Sixteen bytes at a time where the processor has SSE2 (every x86-64 one does):
// block_specials gives one bit per byte of the block at `p`, set for each special
// byte; block_high one bit per byte above 0x7F. Long strings (messages, bodies) then
// take half the steps of the word scan.
#if defined(__SSE2__)
inline constexpr bool has_blocks = true;
inline unsigned block_specials(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
  // Unsigned bytes at most 0x1F: those equal to their maximum with 0x1F.
  const __m128i low = _mm_set1_epi8(0x1F);
  const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, low), low);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control)));
}
inline unsigned block_high(const char* p) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}
#else
inline constexpr bool has_blocks = false;
inline unsigned block_specials(const char*) { return 0; }
inline unsigned block_high(const char*) { return 0; }
#endif

// The number of plain bytes from `first` on, up to the first special byte or `last`.
// `above_ascii` becomes true when one of those plain bytes is above 0x7F. A word at a
// time while eight bytes remain (the text goes on to `last`, so the loads stay inside
// it), then byte by byte.
inline std::size_t plain_run(const char* first, const char* last, bool& above_ascii) {
  const char* p = first;
  if constexpr (has_blocks) {
    unsigned high = 0;  // per block: the bytes above 0x7F among the plain ones
    while (last - p >= 16) {
      const unsigned found = block_specials(p);
      const unsigned above = block_high(p);
      if (found != 0) {
        const int plain = std::countr_zero(found);
        high |= above & ((1u << plain) - 1);
        above_ascii |= high != 0;
        return static_cast<std::size_t>(p + plain - first);
      }
      high |= above;
      p += 16;
    }
    above_ascii |= high != 0;
  }
  std::uint64_t seen = 0;  // the plain bytes ORed together
  while (last - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (std::uint64_t found = special_bytes(word)) {
      int plain = std::countr_zero(found) / 8;
      seen |= word & ((std::uint64_t{1} << (8 * plain)) - 1);
      above_ascii |= (seen & high_bits) != 0;
      return static_cast<std::size_t>(p + plain - first);
    }
    seen |= word;
    p += 8;
  }
  while (p < last && !is_special(*p)) seen |= static_cast<unsigned char>(*p++);
  above_ascii |= (seen & high_bits) != 0;
  return static_cast<std::size_t>(p - first);
}

// The number of plain bytes at the start of `text`, a word at a time; a text of eight
// bytes or more ends with a last word that overlaps the one before it.
inline std::size_t plain_prefix(std::string_view text) {
  auto first_special = [&](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    std::uint64_t found = special_bytes(word);
    return found ? at + static_cast<std::size_t>(std::countr_zero(found) / 8) : text.size();
  };
  if (text.size() < 8) {
    std::size_t i = 0;
    while (i < text.size() && !is_special(text[i])) ++i;
    return i;
  }
  std::size_t i = 0;
  for (; i + 8 < text.size(); i += 8) {
    if (std::size_t at = first_special(i); at < text.size()) return at;
  }
  return first_special(text.size() - 8);
}

// The offset of the first byte above 0x7F in `text`, or its size when all are ASCII.
inline std::size_t ascii_prefix(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (std::uint64_t high = word & high_bits) return i + static_cast<std::size_t>(std::countr_zero(high) / 8);
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace zenip::json::scan
