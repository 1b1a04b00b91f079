#include "render/text_scan.hpp"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zenip::render {

namespace {

void scan_bytes(const char* p, std::size_t size, std::uint32_t offset, TextScan& scan,
                std::vector<std::uint32_t>& line_starts) {
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c == '\n') line_starts.push_back(offset + static_cast<std::uint32_t>(i) + 1);
    scan.caret |= c == '^';
    scan.ampersand |= c == '&';
    scan.carriage_return |= c == '\r';
    scan.ascii &= c < 0x80;
  }
}

}  // namespace

TextScan scan_text(std::string_view text, std::vector<std::uint32_t>& line_starts) {
  TextScan scan;
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time (every x86-64 processor has SSE2): the line feeds by their
  // mask, the other bytes only gathered, and told once at the end. The line starts of a
  // stretch go to a buffer first: growing the list inside the loop cost more than the
  // scan, its call taking the gathered bytes out of their registers every time.
  constexpr std::size_t stretch = 1024;
  std::uint32_t found[stretch];
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i caret = _mm_set1_epi8('^');
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  __m128i carets = _mm_setzero_si128();
  __m128i ampersands = _mm_setzero_si128();
  __m128i returns = _mm_setzero_si128();
  __m128i high = _mm_setzero_si128();
  while (at + 16 <= text.size()) {
    const std::size_t stop = std::min(text.size() & ~std::size_t{15}, at + stretch);
    std::uint32_t* out = found;
    for (; at < stop; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      carets = _mm_or_si128(carets, _mm_cmpeq_epi8(bytes, caret));
      ampersands = _mm_or_si128(ampersands, _mm_cmpeq_epi8(bytes, ampersand));
      returns = _mm_or_si128(returns, _mm_cmpeq_epi8(bytes, carriage_return));
      high = _mm_or_si128(high, bytes);
      for (auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed))); feeds != 0;
           feeds &= feeds - 1)
        *out++ = static_cast<std::uint32_t>(at + static_cast<std::size_t>(std::countr_zero(feeds)) + 1);
    }
    line_starts.insert(line_starts.end(), found, out);
  }
  scan.caret = _mm_movemask_epi8(carets) != 0;
  scan.ampersand = _mm_movemask_epi8(ampersands) != 0;
  scan.carriage_return = _mm_movemask_epi8(returns) != 0;
  scan.ascii = _mm_movemask_epi8(high) == 0;
#endif
  scan_bytes(text.data() + at, text.size() - at, static_cast<std::uint32_t>(at), scan, line_starts);
  return scan;
}

}  // namespace zenip::render
