// A bounded, seeded mutation loop over the Markdown adapter, the HTML writer and the
// block pass: no crash, every range inside the text, balanced events, lines in order.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "render/block_pass.hpp"
#include "render/html_writer.hpp"
#include "render/markdown_events.hpp"
#include "render_test_support.hpp"

namespace zenip::render {
namespace {

// Fragments that open, close or cut short what the parser and the block pass look for, with broken
// and whole UTF-8 among them. The NUL is built by count because a plain literal would end at it
// and give an empty string.
const std::vector<std::string> kPieces = {
    "[^a]", "[^a]: ", "```", "~~~", "<!--", "-->", "<!-- zenip: id x -->", "<!-- zenip: columns -->",
    "<!-- zenip: column -->", "<!-- zenip: end columns -->", "<!-- zenip: cols 1 2 -->", "| a | b |\n|---|---|\n",
    "---\n", "...\n", "> [!NOTE]\n", "- [ ] ", "- [x] ", "1. ", "3) ", "# ", "## x {#id .c k=v}", "\r\n", "\r",
    "\t", std::string(1, '\0'), "    ", "*", "_", "~~", "`", "![p](a.png)", "[l](b.md#f)", "<div>", "</div>",
    "<script>", "&amp;", "&#x61;", "\xC3", "\xE2\x86\x92", "\n\n", "\\", "<", ">", "[", "]", "(", ")", "{", "}",
    "[\\^", "[&#94;", "[&Hat;", "[&#x5E;"};

// Works on its own copy, so the seeds stay unchanged, and applies one to eight random edits.
std::string mutate(std::string text, std::mt19937& rng) {
  std::uniform_int_distribution<int> op(0, 3);
  int steps = 1 + static_cast<int>(rng() % 8);
  for (int s = 0; s < steps; ++s) {
    // May equal the size: inserting at the end is allowed, but the cases that erase or overwrite
    // have to check for it.
    std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
    switch (op(rng)) {
      case 0: text.insert(at, kPieces[rng() % kPieces.size()]); break;
      case 1:
        if (!text.empty() && at < text.size()) text.erase(at, 1 + rng() % 16);
        break;
      case 2:
        if (at < text.size()) text[at] = static_cast<char>(rng() % 256);
        break;
      default: {
        // Without this the remainder by a size of zero below would be undefined.
        if (text.empty()) break;
        std::size_t from = rng() % text.size();
        std::size_t len = 1 + rng() % 64;
        text.insert(at, text.substr(from, len));
        break;
      }
    }
  }
  // Bounds the cost of a run; the cut may split a character, which is one more input to survive.
  if (text.size() > 8192) text.resize(8192);
  return text;
}

// The assertions return from this helper alone, so the caller has to ask whether one failed.
void check_events(const std::string& text) {
  auto parsed = parse_markdown(text);
  int depth = 0;
  for (const auto& e : parsed.events()) {
    ASSERT_LE(e.begin, e.end);
    ASSERT_LE(e.end, text.size());
    if (e.kind == EventKind::start) ++depth;
    if (e.kind == EventKind::end) --depth;
    // Checked after each event, because an end before its start would still sum to zero.
    ASSERT_GE(depth, 0);
  }
  ASSERT_EQ(depth, 0);
  FootnoteNumbers numbers;
  std::string html;
  // The output is not compared; the writer only has to get through the events.
  write_html(html, parsed.events(), numbers);
}

TEST(RenderFuzz, MutatedPagesStayInRange) {
  std::vector<std::string> seeds = {"", "# T\n\npara\n", "- [ ] a\n  - [x] b\n"};
  for (const auto& entry : std::filesystem::directory_iterator(ZENIP_FIXTURES_DIR "/render")) {
    if (entry.path().extension() != ".md") continue;
    // Binary, so that line ends reach the parser as stored.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    seeds.push_back(ss.str());
  }
  // A fixed seed repeats the same random numbers; the deadline may still end the loop at a
  // different run.
  std::mt19937 rng(20261217);
  auto lookups = test_lookups();
  auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int runs = 0;
  for (; runs < 4000 && std::chrono::steady_clock::now() < stop; ++runs) {
    std::string text = mutate(seeds[rng() % seeds.size()], rng);
    SCOPED_TRACE(::testing::PrintToString(text));
    check_events(text);
    if (::testing::Test::HasFatalFailure()) return;
    auto source = test_source(text, "spec/page.md", lookups);
    RenderedPage page = read_columns(source);
    // An upper bound: text ending in a line end counts one line more, so "a\n" allows 2.
    std::uint32_t lines = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n') + 1);
    for (const auto& b : page.blocks) {
      ASSERT_GE(b.start_line, 1u);
      ASSERT_LE(b.start_line, b.end_line);
      ASSERT_LE(b.end_line, lines);
    }
  }
  // Fails when the deadline cuts the loop so early that hardly anything was tried.
  EXPECT_GT(runs, 100);
}

}  // namespace
}  // namespace zenip::render
