/*
 * Works on text as raw UTF-8 bytes: checks and repairs it, hashes it, trims, splits, compares and
 * converts it. Validation and repair share one sequence scanner, and the trimming functions share
 * one white-space matcher, so members of each group agree on what they accept. Functions that
 * return views point into the caller's text, which must outlive them; those that change bytes
 * return a new string. ASCII is mostly settled directly, and utf8proc is asked for the decoding,
 * categories and lower case of other characters.
 */
#include "core/text.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "core/fnv.hpp"

#include <fmt/format.h>

namespace zenip::text {
namespace {

// Length of the valid UTF-8 sequence starting at `i`, or 0 when it is invalid.
// On an invalid sequence `bad` gets the length of its maximal invalid prefix (at least 1).
size_t sequence_length(std::string_view s, size_t i, size_t& bad) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  bad = 1;
  if (b0 < 0x80) return 1;
  size_t need;
  // These bounds apply to the second byte only. After E0 or F0 a lower one would be an overlong
  // form, after ED a higher one would be a surrogate, and after F4 a higher one would pass
  // U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // A stray continuation byte, C0, C1 or anything from F5 up can start no sequence; `bad` stays
    // 1.
    return 0;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0;
    unsigned char b = byte(i + k);
    unsigned char low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
    if (b < low || b > high) return 0;
    // Counts the bytes accepted so far. For E2 82 41 the third byte fails with `bad` at 2, so a
    // caller skipping `bad` bytes still reads the 41 as a letter.
    bad = k + 1;
  }
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  size_t i = 0, bad = 0;
  while (i < bytes.size()) {
    // Thirty-two bytes of ASCII at a time, then eight: page files are mostly nothing
    // else, and the parser of every page is spared its own check when this passes.
    if (i + 32 <= bytes.size()) {
      std::uint64_t words[4];
      // Copied rather than read through a cast pointer, as the position need not be aligned. Only
      // the top bit of each byte is tested, so byte order does not matter.
      std::memcpy(words, bytes.data() + i, 32);
      if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0) {
        i += 32;
        continue;
      }
    }
    if (i + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {  // a short text's last bytes
      ++i;
      continue;
    }
    size_t n = sequence_length(bytes, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string from_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0, bad = 0;
  while (i < bytes.size()) {
    // A run of ASCII goes across in one piece: most output is nothing else.
    size_t ascii_end = i;
    while (ascii_end < bytes.size() && static_cast<unsigned char>(bytes[ascii_end]) < 0x80) ++ascii_end;
    if (ascii_end > i) {
      out.append(bytes.substr(i, ascii_end - i));
      i = ascii_end;
      continue;
    }
    size_t n = sequence_length(bytes, i, bad);
    if (n == 0) {
      // One U+FFFD stands for each maximal invalid prefix, not for each byte. A lone bad byte
      // becomes three, so the result can outgrow the reserved size.
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A scalar value starts at every byte that is no continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Cuts where the character after the last wanted one begins, so no sequence is split: two
      // characters of "aéb" end at byte 3. A count of 0 gives an empty view.
      if (chars == count) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

std::uint32_t fnv1a32(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 16777619u;
  }
  return hash;
}

std::uint64_t fnv1a64(std::string_view bytes) { return fnv1a64_continue(fnv1a64_basis, bytes); }

// Feeding a text in pieces gives the hash of the whole: continuing the hash of "a" with "b" equals
// hashing "ab". The multiplication wraps modulo 2^64 by design of FNV.
std::uint64_t fnv1a64_continue(std::uint64_t hash, std::string_view bytes) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string fnv1a64_hex(std::string_view bytes) { return hex16(fnv1a64(bytes)); }

namespace {

// Four texts' hashes over the length they share, then each one's rest.
void fnv1a64_four(const std::string_view* texts, std::uint64_t* hashes) {
  constexpr std::uint64_t prime = 0x100000001b3ULL;
  const std::size_t shared = std::min({texts[0].size(), texts[1].size(), texts[2].size(), texts[3].size()});
  const auto* a = reinterpret_cast<const unsigned char*>(texts[0].data());
  const auto* b = reinterpret_cast<const unsigned char*>(texts[1].data());
  const auto* c = reinterpret_cast<const unsigned char*>(texts[2].data());
  const auto* d = reinterpret_cast<const unsigned char*>(texts[3].data());
  std::uint64_t ha = fnv1a64_basis, hb = fnv1a64_basis, hc = fnv1a64_basis, hd = fnv1a64_basis;
  // The four chains do not depend on one another, so the processor can overlap their
  // multiplications. With lengths 5, 9, 5 and 7 this loop covers 5 bytes of each, and the calls
  // below finish the other 0, 4, 0 and 2.
  for (std::size_t i = 0; i < shared; ++i) {
    ha = (ha ^ a[i]) * prime;
    hb = (hb ^ b[i]) * prime;
    hc = (hc ^ c[i]) * prime;
    hd = (hd ^ d[i]) * prime;
  }
  hashes[0] = fnv1a64_continue(ha, texts[0].substr(shared));
  hashes[1] = fnv1a64_continue(hb, texts[1].substr(shared));
  hashes[2] = fnv1a64_continue(hc, texts[2].substr(shared));
  hashes[3] = fnv1a64_continue(hd, texts[3].substr(shared));
}

}  // namespace

// `hashes` needs room for at least as many entries as `texts`, which is not checked. Ten texts go
// as two groups of four and two single ones, with the same results as hashing each alone.
void fnv1a64_each(std::span<const std::string_view> texts, std::span<std::uint64_t> hashes) {
  std::size_t at = 0;
  for (; at + 4 <= texts.size(); at += 4) fnv1a64_four(texts.data() + at, hashes.data() + at);
  for (; at < texts.size(); ++at) hashes[at] = fnv1a64(texts[at]);
}

std::string hex16(std::uint64_t value) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Filled from the right, lowest four bits first, so leading zeros stay and the width is fixed:
  // 0x1f gives "000000000000001f".
  for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = digits[value & 0xf];
  return out;
}

std::string_view trim_ascii(std::string_view text) {
  constexpr std::string_view space = " \t\n\r\f\v";
  auto first = text.find_first_not_of(space);
  // Text that is all spaces, or empty, has no first character to keep; without this return the
  // length below would be computed from npos.
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

namespace {

// Length of the wider (multi-byte) Unicode White_Space character at the start of `s`, or 0.
[[gnu::noinline]] size_t wide_white_space_at(std::string_view s) {
  static constexpr std::string_view multi_byte[] = {
      "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
      "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
      "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
      "\xE3\x80\x80"};
  for (auto ws : multi_byte) {
    if (s.starts_with(ws)) return ws.size();
  }
  return 0;
}

// Length of the Unicode White_Space character at the start of `s`, or 0. Most text is
// decided by its first byte, here, inline: the table is asked only after a byte that
// starts a wider white-space character (C2, E1, E2 or E3).
inline size_t white_space_at(std::string_view s) {
  if (s.empty()) return 0;
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  // Lets through only the bytes that start a table entry: "é" begins with C3 and is refused here
  // without a search.
  if (c < 0xC2 || (c != 0xC2 && (c < 0xE1 || c > 0xE3))) return 0;
  return wide_white_space_at(s);
}

size_t white_space_before(std::string_view s) {
  // Every wider white-space character ends in a continuation byte: an ASCII last byte
  // is white space alone or not at all.
  if (!s.empty() && static_cast<unsigned char>(s.back()) < 0x80) return white_space_at(s.substr(s.size() - 1));
  // Tries longer and longer tails, and a tail counts only when one white-space character fills it
  // exactly. For a text ending in C2 A0 the tail A0 fails and the two-byte tail matches.
  for (size_t len = 1; len <= 3 && len <= s.size(); ++len) {
    auto tail = s.substr(s.size() - len);
    if (white_space_at(tail) == len) return len;
  }
  return 0;
}

}  // namespace

std::size_t white_space_length(std::string_view text) { return white_space_at(text); }

std::string_view trim(std::string_view text) {
  while (size_t n = white_space_at(text)) text.remove_prefix(n);
  while (size_t n = white_space_before(text)) text.remove_suffix(n);
  return text;
}

bool is_blank(std::string_view text) {
  while (size_t n = white_space_at(text)) text.remove_prefix(n);
  return text.empty();
}

std::string collapse_white_space(std::string_view text) {
  // Trimming first leaves gaps only between other characters, so no space is written at either
  // end.
  text = trim(text);
  std::string out;
  out.reserve(text.size());
  bool in_gap = false;
  while (!text.empty()) {
    if (size_t n = white_space_at(text)) {
      in_gap = true;
      text.remove_prefix(n);
      continue;
    }
    if (in_gap) out += ' ';
    in_gap = false;
    // Copies a single byte, not a whole character. That is enough, because a continuation byte
    // never matches as the start of white space and so passes through on the next turns.
    out += text.front();
    text.remove_prefix(1);
  }
  return out;
}

// Escapes quotes, backslashes and ASCII control characters; bytes from 0x80 up go through
// unchanged, so UTF-8 stays readable and invalid bytes are not repaired.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::vector<std::string_view> split_lines(std::string_view text, LineEnds ends) {
  std::vector<std::string_view> lines;
  if (text.empty()) {
    // Under `every_feed` the number of lines is the number of feeds plus one, so an empty text is
    // one empty line.
    if (ends == LineEnds::every_feed) lines.emplace_back();
    return lines;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      // Decides what follows the last feed: "a\n" gives "a" and an empty line under `every_feed`,
      // but no second line otherwise.
      if (start < text.size() || ends == LineEnds::every_feed) lines.push_back(text.substr(start));
      return lines;
    }
    const std::size_t end = ends == LineEnds::kept ? feed + 1 : feed;
    lines.push_back(text.substr(start, end - start));
    start = feed + 1;
  }
}

std::vector<std::string_view> split_lines_without_cr(std::string_view text, LineEnds ends) {
  auto lines = split_lines(text, ends);
  for (auto& line : lines) {
    // Takes off one carriage return at most, also from a last line that had no feed: "a\r\r\n"
    // split at its feed leaves "a\r".
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  return lines;
}

bool equals_ascii_caseless(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // HTTP header names are compared so several times a request: equal bytes pass at
  // once, and two bytes that differ match only as the two cases of one letter (they
  // differ in the case bit alone and the lowered one is a letter).
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto difference = static_cast<unsigned char>(a[i] ^ b[i]);
    if (difference == 0) continue;
    const auto lowered = static_cast<unsigned char>(a[i] | 0x20);
    // The letter test matters because other pairs differ in that bit too: '@' (0x40) and '`'
    // (0x60) must not match, while 'K' and 'k' do.
    if (difference != 0x20 || lowered < 'a' || lowered > 'z') return false;
  }
  return true;
}

std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::string ascii_uppered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::string replace_all_text(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  // An empty `from` would be found at every position without moving on, so it skips the loop and
  // the text is returned unchanged.
  while (!from.empty()) {
    auto found = text.find(from, at);
    if (found == std::string_view::npos) break;
    out.append(text.substr(at, found - at));
    out.append(to);
    // The search goes on behind the match in the source, so inserted text is never searched again.
    // Replacing "aa" by "b" in "aaa" gives "ba".
    at = found + from.size();
  }
  out.append(text.substr(at));
  return out;
}

std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  // One plus sign is allowed; "+", "++1" and "-1" all give nothing.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // All characters are digits by now, so this catches overflow: 18446744073709551615 is the
  // largest value accepted, and one more gives nothing.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::size_t utf8_char(std::string_view text, char32_t& code) {
  utf8proc_int32_t c = 0;
  // Four bytes are the longest sequence, so the cap loses nothing and keeps the signed length from
  // turning negative, which utf8proc takes as zero-terminated text.
  utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                             static_cast<utf8proc_ssize_t>(std::min<std::size_t>(text.size(), 4)), &c);
  if (length <= 0) {
    // A failed decode still reports one byte, so a loop over the text moves on. Empty text ends
    // here too, so a caller must test for the end before advancing.
    code = 0xFFFD;
    return 1;
  }
  code = static_cast<char32_t>(c);
  return static_cast<std::size_t>(length);
}

bool is_letter_or_digit(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  // Number categories beyond plain digits count as well, such as "½" and Roman numeral characters,
  // but combining marks do not.
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT: case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
      return true;
    default: return false;
  }
}

namespace {

void append_code_point(std::string& out, char32_t c) {
  std::array<utf8proc_uint8_t, 4> encoded{};
  utf8proc_ssize_t written = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), encoded.data());
  out.append(reinterpret_cast<const char*>(encoded.data()), static_cast<std::size_t>(written));
}

void append_lower(std::string& out, char32_t c, std::string_view bytes) {
  if (c < 0x80) {
    out += text::ascii_lower(static_cast<char>(c));
  } else if (c == 0x130) {
    out += "i\xCC\x87";  // the one letter whose lower case is two characters
  } else if (c == 0xFFFD && bytes != "\xEF\xBF\xBD") {
    // U+FFFD whose source bytes are not its own encoding stands for bytes that did not decode.
    // Copying those bytes keeps invalid input as it was instead of replacing it.
    out.append(bytes);
  } else {
    // Maps one code point to one, without regard to its neighbours: a capital sigma becomes "σ"
    // even at the end of a word.
    append_code_point(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
  }
}

}  // namespace

// Must name the same characters as the byte table used for trimming, or the two would disagree on
// what is blank. The zero-width space U+200B is in neither.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string lower_case_text(std::string_view text) {
  std::string out;
  // Only a first estimate, as lower case can be longer: U+0130 takes two bytes and its replacement
  // three.
  out.reserve(text.size());
  each_code_point(text, [&](char32_t c, std::string_view bytes) { append_lower(out, c, bytes); });
  return out;
}

}  // namespace zenip::text
