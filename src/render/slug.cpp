/*
 * Builds slugs, splits words and tests block ids by walking a text one code point at a time.
 * Headings go through `heading_slug`, which numbers repeats in a map the caller keeps for the
 * page, so headings must be passed in page order. A heading slug keeps one dash for each space,
 * while `text_slug` merges runs and strips the ends.
 */
#include "render/slug.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace zenip::render {

using text::each_code_point;

// The words are views into `text`, which must outlive them. `start` is npos between words: for "ab
// c" the first space closes [0, 2), the second closes nothing, and "c", opened at 4, is added
// after the walk.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  std::size_t at = 0;
  each_code_point(text, [&](char32_t c, std::string_view bytes) {
    if (is_white_space(c)) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
    // Moved on only after the test, so `start` gets the offset of a word's first byte, also when
    // characters take several bytes.
    at += bytes.size();
  });
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

namespace {

bool ascii_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The same slug for a heading of ASCII alone (most are), in one pass without decoding:
// the ASCII white space is all the white space it has.
std::string ascii_heading_base_slug(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && ascii_space(text[begin])) ++begin;
  while (end > begin && ascii_space(text[end - 1])) --end;
  std::string slug;
  slug.reserve(end - begin);
  // Dashes are not merged: "A - b" becomes "a---b", one dash from each space and one kept. Other
  // punctuation vanishes, so "C++" becomes "c".
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text::ascii_lower(text[i]);
    if (c == '-' || c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      slug += c;
    } else if (ascii_space(c)) {
      slug += '-';
    }
  }
  if (slug.empty()) slug = "section";
  return slug;
}

}  // namespace

std::string heading_base_slug(std::string_view text) {
  // The cast matters where char is signed: a byte above 0x7F would be negative there and pass as
  // ASCII.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return ascii_heading_base_slug(text);
  std::string lower = lower_case_text(text::trim(text));
  std::string slug;
  slug.reserve(lower.size());
  each_code_point(lower, [&](char32_t c, std::string_view bytes) {
    if (c == '-' || c == '_' || text::is_letter_or_digit(c)) {
      slug.append(bytes);
    } else if (is_white_space(c)) {
      slug += '-';
    }
  });
  if (slug.empty()) slug = "section";
  return slug;
}

std::string heading_slug(std::string_view text, std::unordered_map<std::string, std::uint64_t>& seen) {
  std::string base = heading_base_slug(text);
  // A new base slug starts at 0 and gets no number, so three headings "Intro" give "intro",
  // "intro-1" and "intro-2".
  std::uint64_t& count = seen[base];
  std::string slug = count == 0 ? base : base + "-" + std::to_string(count);
  ++count;
  return slug;
}

// Separators add a dash only after a kept character, and the last one is popped: " A & B! "
// becomes "a-b", and "!!" becomes empty.
std::string text_slug(std::string_view text) {
  std::string lower = lower_case_text(text);
  std::string slug;
  slug.reserve(lower.size());
  each_code_point(lower, [&](char32_t c, std::string_view bytes) {
    if (text::is_letter_or_digit(c)) {
      slug.append(bytes);
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  });
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug;
}

bool is_block_id(std::string_view text) {
  if (text.empty()) return false;
  bool ok = true;
  // The callback cannot end the walk, so one bad character clears `ok` and nothing sets it again.
  each_code_point(text, [&](char32_t c, std::string_view bytes) {
    if (c == 0xFFFD && bytes != "\xEF\xBF\xBD") ok = false;
    if (!(c == '-' || c == '_' || text::is_letter_or_digit(c))) ok = false;
  });
  return ok;
}

}  // namespace zenip::render
