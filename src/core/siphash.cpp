/*
 * Hashes a byte string to 64 bits by absorbing it as 8-byte words into four keyed state words,
 * then closing with a marker and three more rounds. The results are stable only while the
 * constants, rotations and step order stay as they are.
 */
#include "core/siphash.hpp"

#include <bit>

namespace zenip::text {
namespace {

struct SipState {
  std::uint64_t v0;
  std::uint64_t v1;
  std::uint64_t v2;
  std::uint64_t v3;

  SipState(std::uint64_t key0, std::uint64_t key1)
      : v0(key0 ^ 0x736f6d6570736575ULL),
        v1(key1 ^ 0x646f72616e646f6dULL),
        v2(key0 ^ 0x6c7967656e657261ULL),
        v3(key1 ^ 0x7465646279746573ULL) {}

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void absorb(std::uint64_t word) {
    v3 ^= word;
    round();
    v0 ^= word;
  }
};

// Built byte by byte, so the word is the same on any machine's byte order; `count` must not exceed
// 8.
std::uint64_t little_endian_word(const unsigned char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return word;
}

}  // namespace

std::uint64_t siphash13(std::string_view bytes, std::uint64_t key0, std::uint64_t key1) {
  SipState state(key0, key1);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t at = 0; at < whole; at += 8) state.absorb(little_endian_word(data + at, 8));
  // Absorbed even for empty input: 11 bytes leave 3 in the low end and put 0x0b, the length modulo
  // 256, in the top byte.
  state.absorb(little_endian_word(data + whole, bytes.size() - whole) |
               (static_cast<std::uint64_t>(bytes.size() & 0xff) << 56));
  state.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace zenip::text
