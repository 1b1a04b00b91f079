// A large page's paragraphs written on several threads after the walk give the page its
// serial pass gives: the same blocks, and the warnings in the same places among the
// warnings of the blocks written during the walk (list items, quotes, pictures).
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "render/render_test_support.hpp"

namespace zenip::render {
namespace {

// Runs each piece once, on two threads at once: one from the first piece on, the
// other from the last piece back.
void two_threads(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::vector<std::atomic<bool>> claimed(count);
  auto run = [&](std::size_t i) {
    if (!claimed[i].exchange(true)) work(i);
  };
  std::thread other([&] {
    for (std::size_t i = count; i > 0; --i) run(i - 1);
  });
  for (std::size_t i = 0; i < count; ++i) run(i);
  other.join();
}

// Paragraphs of links to pages the book has and has not, between list items, quotes and
// a picture that warn of their own, footnotes, a branch link, and headings.
std::string large_page() {
  std::string text = "# Large\n\n";
  for (int i = 0; text.size() < 300 * 1024; ++i) {
    const std::string n = std::to_string(i);
    text += "Text " + n + " [note](notes.md) and [gone](gone-" + n + ".md#top) and [x](branch:nowhere/" + n + ").\n\n";
    if (i % 10 == 0) text += "- item [gone](item-gone-" + n + ".md)\n- [notes](notes.md)\n\n";
    if (i % 17 == 0) text += "> quoted [gone](quote-gone-" + n + ".md)\n\n";
    if (i % 23 == 0) text += "A footnote[^f" + n + "] with [gone](foot-gone-" + n + ".md).\n\n[^f" + n + "]: Said.\n\n";
    if (i % 29 == 0) text += "![a picture](missing-" + n + ".png)\n\n";
    if (i % 100 == 0) text += "## Part " + n + "\n\n";
  }
  return text;
}

std::optional<std::string> complain_of_branches(std::string_view target) {
  if (!target.starts_with("branch:")) return std::nullopt;
  return "no branch in `" + std::string(target) + "`";
}

TEST(ParallelPass, ALargePageWrittenOnSeveralThreadsIsThePageWrittenOnOne) {
  const LinkLookups lookups = test_lookups();
  const std::string text = large_page();
  PageSource serial = test_source(text, "spec/big.md", lookups);
  serial.link_check = complain_of_branches;
  std::vector<AskedPageId> serial_asked;
  serial.asked_page_ids = &serial_asked;
  serial.keep_parse = false;
  PageSource parallel = serial;
  std::vector<AskedPageId> parallel_asked;
  parallel.asked_page_ids = &parallel_asked;
  std::size_t pieces = 0;
  parallel.parallel = [&](std::size_t count, const std::function<void(std::size_t)>& work) {
    pieces = count;
    two_threads(count, work);
  };

  const RenderedPage one = read_columns(serial);
  const RenderedPage several = read_columns(parallel);
  EXPECT_GT(pieces, 1u);
  EXPECT_EQ(page_json(several), page_json(one));
  EXPECT_EQ(several.diagrams, one.diagrams);
  EXPECT_EQ(several.shown_files, one.shown_files);
  ASSERT_EQ(parallel_asked.size(), serial_asked.size());
  for (std::size_t i = 0; i < serial_asked.size(); ++i) {
    EXPECT_EQ(parallel_asked[i].id, serial_asked[i].id);
    EXPECT_EQ(parallel_asked[i].known, serial_asked[i].known);
  }
  // The page is what it seems: its paragraphs have their text and HTML.
  ASSERT_GT(one.blocks.size(), 3u);
  EXPECT_FALSE(one.blocks[1].html.empty());
  EXPECT_FALSE(one.blocks[1].text.empty());
}

// A small page is written as it is walked, the runner never asked.
TEST(ParallelPass, ASmallPageIsWrittenAsItIsWalked) {
  const LinkLookups lookups = test_lookups();
  PageSource source = test_source("# Small\n\nSee [gone](gone.md).\n", "notes.md", lookups);
  source.parallel = [](std::size_t, const std::function<void(std::size_t)>&) { ADD_FAILURE() << "asked to run"; };
  const RenderedPage page = read_columns(source);
  ASSERT_EQ(page.blocks.size(), 2u);
  EXPECT_NE(page.blocks[1].html.find("gone"), std::string::npos);
  EXPECT_EQ(page.diagnostics.size(), 1u);
}

}  // namespace
}  // namespace zenip::render
