#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "core/text.hpp"
#include "core/text_sort.hpp"

namespace zenip::text {
namespace {

TEST(Utf8, ValidAndInvalidSequences) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string lossy;
  };
  const Case cases[] = {
      {"plain", true, "plain"},
      {"\xC3\xA9", true, "\xC3\xA9"},
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
      {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},              // overlong
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xE2\x82", false, "\xEF\xBF\xBD"},                          // truncated: one replacement
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(from_utf8_lossy(c.bytes), c.lossy) << c.bytes;
  }
}

TEST(Utf8, ABadSequenceIsFoundAtAnyPlaceOfALongText) {
  // The check takes ASCII in strides: a bad byte, or a good sequence, is read at every
  // place of a stride and at the text's end.
  for (std::size_t length : {31u, 32u, 33u, 70u}) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string text(length, 'a');
      text[at] = '\xFF';
      EXPECT_FALSE(is_valid_utf8(text)) << length << " " << at;
      text.replace(at, 1, "\xC3\xA9");
      EXPECT_TRUE(is_valid_utf8(text)) << length << " " << at;
      text.replace(at, 2, "\xC3");
      EXPECT_FALSE(is_valid_utf8(text)) << length << " " << at;
    }
  }
}

TEST(Fnv1a, KnownValues) {
  EXPECT_EQ(fnv1a64_hex(""), "cbf29ce484222325");
  EXPECT_EQ(fnv1a64_hex("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(fnv1a64_hex("foobar"), "85944171f73967e8");
}

// Texts hashed side by side give each its own hash, whatever their lengths and count
// (four at a time, then the rest one by one).
TEST(Fnv1a, EachTextAsAlone) {
  const std::string long_text(1000, 'x');
  const std::vector<std::string_view> texts = {"foobar", "", "a", long_text, "\xff\xfe z", "foo", long_text.substr(3), "b"};
  for (std::size_t count = 0; count <= texts.size(); ++count) {
    std::vector<std::uint64_t> hashes(count, 0);
    fnv1a64_each(std::span(texts.data(), count), hashes);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(hashes[i], fnv1a64(texts[i])) << count << " texts, text " << i;
  }
  std::uint64_t foobar = 0;
  fnv1a64_each(std::span(texts.data(), 1), std::span(&foobar, 1));
  EXPECT_EQ(hex16(foobar), "85944171f73967e8");
}

TEST(Trim, UnicodeWhiteSpace) {
  EXPECT_EQ(trim("\xE3\x80\x80 x y\t\xC2\xA0"), "x y");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim_ascii(" \tx\n"), "x");
}

// The wider characters are told by their first byte first: the bytes beside C2 and
// E1..E3, and the characters beside the white-space ones, are no white space.
TEST(Trim, WhiteSpaceIsToldByTheWholeCharacter) {
  const std::string_view spaces[] = {" ", "\t", "\n", "\v", "\f", "\r", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
                                     "\xE2\x80\x80", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
                                     "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (auto space : spaces) {
    SCOPED_TRACE(debug_quoted(space));
    EXPECT_EQ(white_space_length(std::string(space) + "x"), space.size());
    EXPECT_TRUE(is_blank(std::string(space) + " " + std::string(space)));
    EXPECT_EQ(trim(std::string("x") + std::string(space)), "x");
  }
  const std::string_view others[] = {"x",       "\x08",          "\x0E",          "\x85",          "\xC1\x85",
                                     "\xC2\x86", "\xC3\xA0",     "\xE0\xA0\x80", "\xE1\x9A\x81", "\xE2\x80\x8B",
                                     "\xE3\x80\x81", "\xE4\x80\x80", "\xC2",          "\xE2\x80"};
  for (auto other : others) {
    SCOPED_TRACE(debug_quoted(other));
    EXPECT_EQ(white_space_length(other), 0u);
    EXPECT_FALSE(is_blank(std::string(" ") + std::string(other)));
  }
  EXPECT_TRUE(is_blank(""));
}

TEST(Text, SplitLinesInItsThreeWays) {
  using V = std::vector<std::string_view>;
  struct Case {
    std::string_view text;
    V every_feed;
    V final_feed_ends;
    V kept;
  };
  const Case cases[] = {
      {"", {""}, {}, {}},
      {"a", {"a"}, {"a"}, {"a"}},
      {"a\n", {"a", ""}, {"a"}, {"a\n"}},
      {"a\r\nb", {"a\r", "b"}, {"a\r", "b"}, {"a\r\n", "b"}},
      {"\n\n", {"", "", ""}, {"", ""}, {"\n", "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(debug_quoted(c.text));
    EXPECT_EQ(split_lines(c.text), c.every_feed);
    EXPECT_EQ(split_lines(c.text, LineEnds::final_feed_ends), c.final_feed_ends);
    EXPECT_EQ(split_lines(c.text, LineEnds::kept), c.kept);
  }
}

TEST(Text, SplitLinesWithoutCrDropsTheCrThatEndsEachLine) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(split_lines_without_cr("a\r\nb\r\n"), (V{"a", "b", ""}));
  EXPECT_EQ(split_lines_without_cr("a\r\nb\r", LineEnds::final_feed_ends), (V{"a", "b"}));
  // Only the last "\r" of a line goes; one inside stays.
  EXPECT_EQ(split_lines_without_cr("a\rb\r\r\n"), (V{"a\rb\r", ""}));
}

TEST(Text, AsciiLowerFoldsOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower('A'), 'a');
  EXPECT_EQ(ascii_lower('Z'), 'z');
  EXPECT_EQ(ascii_lower('@'), '@');
  EXPECT_EQ(ascii_lower('['), '[');
  EXPECT_EQ(ascii_lower('\xC3'), '\xC3');
}

TEST(Text, DecimalNumbersAreDigitsWithAnOptionalPlus) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> value;
  };
  const Case cases[] = {
      {"0", 0},  {"+7", 7},          {"007", 7},        {"18446744073709551615", UINT64_MAX},
      {"", {}},  {"+", {}},          {"-1", {}},        {" 1", {}},
      {"1a", {}}, {"0x10", {}},      {"18446744073709551616", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_decimal(c.text), c.value) << c.text;
}

// The texts come out as a plain sort orders them: a shared beginning, texts ending
// inside or right after it, zero bytes where a text that ends reads zeros, bytes past
// 0x7F, equal texts, none shared at all; and many random texts of a few letters.
TEST(SortByText, OrdersAsAPlainSort) {
  using namespace std::string_literals;
  const std::vector<std::vector<std::string>> tables = {
      {},
      {"one"},
      {"notes/note-10002.md", "notes/note-10000.md", "notes/note-10001.md", "notes/note-1.md", "notes/note-"},
      {"ab"s, "ab\0"s, "ab\0\0"s, "ab\0a"s, "a"s, ""s, "ab\0\0\0\0\0\0\0\0x"s, "ab\0\0\0\0\0\0\0\0"s},
      {"same/\xc3\xa9", "same/e", "same/\xff", "same/\x7f", "same/", "same/\x80x"},
      {"dup", "dup", "dup/a", "dup", "du"},
      {"zeta", "alpha", "mid", "Alpha", "0"},
      {"prefix-longer-than-eight-bytes/aaaaaaaaaaaa1", "prefix-longer-than-eight-bytes/aaaaaaaaaaaa0",
       "prefix-longer-than-eight-bytes/aaaaaaaa", "prefix-longer-than-eight-bytes/aaaaaaaaaaaa"},
  };
  auto check = [](std::vector<std::string> texts) {
    std::vector<std::string> expected = texts;
    std::sort(expected.begin(), expected.end());
    sort_by_text(texts, [](const std::string& text) { return std::string_view(text); });
    EXPECT_EQ(texts, expected);
  };
  for (const auto& table : tables) check(table);
  std::mt19937 random(79);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> texts(1 + random() % 200);
    for (auto& text : texts) {
      text = round % 2 ? "shared/" : "";
      for (std::size_t n = random() % 12; n > 0; --n) text += "ab\0z"[random() % 4];
    }
    check(texts);
  }
}

}  // namespace

// Header names match whatever their case, and only as the cases of one letter: bytes
// that differ by the case bit alone but are no letters ("@" and "`", "[" and "{")
// are different names.
TEST(AsciiCaseless, MatchesIgnoringTheCaseOfLettersOnly) {
  const auto lowered = [](int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  int wrong = 0;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string left(1, static_cast<char>(a));
      const std::string right(1, static_cast<char>(b));
      if (equals_ascii_caseless(left, right) != (lowered(a) == lowered(b))) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(equals_ascii_caseless("Content-Type", "content-TYPE"));
  EXPECT_FALSE(equals_ascii_caseless("x-a[", "x-a{"));
  EXPECT_FALSE(equals_ascii_caseless("content-type", "content-typ"));
  EXPECT_TRUE(equals_ascii_caseless("", ""));
}

}  // namespace zenip::text
