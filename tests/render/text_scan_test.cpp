#include "render/text_scan.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace zenip::render {
namespace {

// What the scan must find, one byte at a time.
struct Expected {
  std::vector<std::uint32_t> line_starts;
  TextScan scan;
};

Expected byte_by_byte(std::string_view text) {
  Expected e;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') e.line_starts.push_back(static_cast<std::uint32_t>(i + 1));
    e.scan.caret |= c == '^';
    e.scan.ampersand |= c == '&';
    e.scan.carriage_return |= c == '\r';
    e.scan.ascii &= c < 0x80;
  }
  return e;
}

void expect_scan(std::string_view text, const std::string& what) {
  const Expected want = byte_by_byte(text);
  std::vector<std::uint32_t> starts{0};  // as the adapter starts them
  const TextScan got = scan_text(text, starts);
  starts.erase(starts.begin());
  EXPECT_EQ(starts, want.line_starts) << what;
  EXPECT_EQ(got.caret, want.scan.caret) << what;
  EXPECT_EQ(got.ampersand, want.scan.ampersand) << what;
  EXPECT_EQ(got.carriage_return, want.scan.carriage_return) << what;
  EXPECT_EQ(got.ascii, want.scan.ascii) << what;
}

// Each byte the scan looks for, at every place of texts around the sixteen bytes it
// reads at once: the first and last of a run, and the tail read one byte at a time.
TEST(TextScan, FindsEachByteAtEveryPlace) {
  for (char mark : {'\n', '^', '&', '\r', '\x80', '\xE2', '\xFF'}) {
    for (std::size_t size : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 64u, 70u}) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'a');
        text[at] = mark;
        expect_scan(text, "byte " + std::to_string(static_cast<unsigned char>(mark)) + " at " + std::to_string(at) +
                              " of " + std::to_string(size));
      }
    }
  }
}

TEST(TextScan, ManyLineFeedsInOneRunAndNone) {
  expect_scan("", "empty");
  expect_scan(std::string(48, '\n'), "only feeds");
  expect_scan("a\nb\r\nc\rd\n\n^&\n" + std::string(40, 'x') + "\n", "mixed");
  expect_scan(std::string(100, 'x'), "no feed");
}

// Page texts are outside input: random ones, of bytes the scan looks for and others,
// for a bounded time.
TEST(TextScan, AgreesWithTheByteByByteScanOnRandomTexts) {
  std::mt19937 random(20261229);
  const std::string alphabet = std::string("\n\r^&a[]#\x80\xC3\xA9\xFF ") + '\0';
  const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  int texts = 0;
  while (std::chrono::steady_clock::now() < stop || texts < 200) {
    std::string text(random() % 200, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    expect_scan(text, "random text " + std::to_string(texts));
    if (HasFailure()) break;
    ++texts;
  }
}

}  // namespace
}  // namespace zenip::render
