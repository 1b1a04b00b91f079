/*
 * Turns text into the form that searches compare, either as UTF-8 or as characters with a map back
 * to their source. Both forms share fold_char, which hands its result to a callback because one
 * source character can give two folded ones; the caller decides how to store them. query_terms
 * folds a query the same way before splitting it, so its words compare byte for byte with folded
 * texts. No state is kept between calls.
 */
#include "search/fold.hpp"

#include <utf8proc.h>

#include "core/text.hpp"
#include "format/chars.hpp"

namespace zenip::search {
namespace {

// The base letter of an accented lower-case Latin letter; 0 when it has none here.
char32_t fold_accent(char32_t c) {
  // Only lower-case letters are looked up, so the caller lowers first: É (U+00C9) becomes é
  // (U+00E9), which lies in the e range. The o range leaves out U+00F7, the division sign. A
  // letter without a row, such as æ, gives 0 and stays as it is.
  if (c >= 0xE0 && c <= 0xE5) return U'a';
  if (c >= 0xE8 && c <= 0xEB) return U'e';
  if (c >= 0xEC && c <= 0xEF) return U'i';
  if ((c >= 0xF2 && c <= 0xF6) || c == 0xF8) return U'o';
  if (c >= 0xF9 && c <= 0xFC) return U'u';
  switch (c) {
    case 0x101: case 0x103: case 0x105: return U'a';
    case 0xE7: case 0x107: case 0x10D: return U'c';
    case 0x10F: return U'd';
    case 0x113: case 0x117: case 0x119: case 0x11B: return U'e';
    case 0x12B: case 0x12F: return U'i';
    case 0x142: return U'l';
    case 0xF1: case 0x144: case 0x148: return U'n';
    case 0x14D: case 0x151: return U'o';
    case 0x159: return U'r';
    case 0x15B: case 0x161: return U's';
    case 0x165: return U't';
    case 0x16B: case 0x16F: case 0x171: return U'u';
    case 0xFD: case 0xFF: return U'y';
    case 0x17A: case 0x17C: case 0x17E: return U'z';
    default: return 0;
  }
}

// Appends the folded form of one source character.
template <class Emit>
void fold_char(char32_t c, Emit&& emit) {
  if (c < 0xC0) {
    emit(c < 0x80 ? static_cast<char32_t>(text::ascii_lower(static_cast<char>(c))) : c);
    return;
  }
  if (c == 0x130) {  // the one full lower case of more than one character
    emit(U'i');
    emit(char32_t{0x307});
    return;
  }
  auto lower = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
  // The capital sharp s (U+1E9E) also lowers to U+00DF, so testing after lowering gives "ss" for
  // both.
  if (lower == 0xDF) {
    emit(U's');
    emit(U's');
    return;
  }
  char32_t base = fold_accent(lower);
  emit(base != 0 ? base : lower);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  utf8proc_uint8_t bytes[4];
  auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

}  // namespace

FoldedText normalize_for_search(std::u32string_view text) {
  FoldedText out;
  out.chars.reserve(text.size());
  out.origin.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    fold_char(text[i], [&](char32_t c) {
      out.chars.push_back(c);
      out.origin.push_back(static_cast<std::uint32_t>(i));
    });
  }
  return out;
}

std::string fold_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {  // the common case, without decoding
      out.push_back(text::ascii_lower(static_cast<char>(byte)));
      ++at;
      continue;
    }
    utf8proc_int32_t c = 0;
    auto used = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                                 static_cast<utf8proc_ssize_t>(text.size() - at), &c);
    if (used <= 0) {
      // utf8proc reports a malformed sequence with a negative length. One byte is then taken as
      // U+FFFD, so the loop moves on and decoding resumes at the next byte.
      c = 0xFFFD;
      used = 1;
    }
    at += static_cast<std::size_t>(used);
    fold_char(static_cast<char32_t>(c), [&](char32_t folded) { append_utf8(out, folded); });
  }
  return out;
}

std::vector<std::string> query_terms(std::string_view query) {
  std::u32string folded = format::decode_chars(fold_text(query));
  std::vector<std::string> terms;
  std::u32string word;
  auto flush = [&] {
    if (!word.empty()) terms.push_back(format::encode_chars(word));
    word.clear();
  };
  for (char32_t c : folded) {
    if (format::is_white_space(c)) {
      flush();
    } else {
      word.push_back(c);
    }
  }
  // The last word may have no white space after it, so it is added here; after trailing white
  // space the word is empty and flush drops it.
  flush();
  return terms;
}

}  // namespace zenip::search
