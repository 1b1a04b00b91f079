#include "render/parse_memo.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "render/render_test_support.hpp"

namespace zenip::render {
namespace {

// A page over the size a parse is kept for, of links to pages the book has and has not.
std::string large_page(std::string_view word) {
  std::string text = "# Large\n\n";
  for (int i = 0; text.size() < kept_parse_min_bytes + 1024; ++i) {
    text += std::string(word) + " [note " + std::to_string(i) + "](notes.md) and [gone](gone-" + std::to_string(i) +
            ".md#top).\n\n";
    if (i % 100 == 0) text += "## Part " + std::to_string(i) + "\n\n";
  }
  return text;
}

TEST(ParseMemo, ALargeTextIsParsedOnceForTheNextRendering) {
  const std::string text = large_page("first");
  auto made = parse_markdown_kept(text, {});
  auto again = parse_markdown_kept(std::string(text), {});
  EXPECT_EQ(made.get(), again.get());
  // Handed out once: a third rendering parses anew.
  auto third = parse_markdown_kept(text, {});
  EXPECT_NE(third.get(), made.get());
}

TEST(ParseMemo, OnlyTheSameBytesAndOptionsShareAParse) {
  const std::string text = large_page("second");
  std::string changed = text;
  changed[changed.size() / 2] = changed[changed.size() / 2] == 'x' ? 'y' : 'x';
  auto made = parse_markdown_kept(text, {});
  auto other_bytes = parse_markdown_kept(changed, {});
  EXPECT_NE(other_bytes.get(), made.get());
  EXPECT_EQ(other_bytes->text, changed);
  auto other_options = parse_markdown_kept(text, {.front_matter = false});
  EXPECT_NE(other_options.get(), made.get());
}

// Parses still kept as the process ends are freed after the ending thread's own kept
// memory: they free theirs themselves, and the process ends cleanly.
TEST(ParseMemoDeathTest, ParsesKeptAsTheProcessEndsLeaveItCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Kept, then one small parse's memory kept by the thread for the next parse.
        (void)parse_markdown_kept(large_page("end"), {});
        (void)parse_markdown_kept("# Small\n\nwords\n", {});
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A parse that left plain paragraphs unread serves only a reader that reads no more.
TEST(ParseMemo, AParseOfTheFactsServesNoWholeReading) {
  const std::string text = large_page("facts");
  auto facts = parse_markdown_kept(text, {.paragraphs = ParagraphReading::facts_without_links});
  auto whole = parse_markdown_kept(text, {});
  EXPECT_NE(whole.get(), facts.get());
}

TEST(ParseMemo, ASmallTextIsNotKept) {
  const std::string text = "# Small\n\n[a](notes.md)\n";
  auto made = parse_markdown_kept(text, {});
  auto again = parse_markdown_kept(text, {});
  EXPECT_NE(made.get(), again.get());
  EXPECT_TRUE(made->text.empty());
}

// The load renders a page for its facts and the answer renders it again from the kept
// parse: byte for byte what a rendering of its own gives, though the text the parse was
// made from is gone by then.
TEST(ParseMemo, ARenderingFromAKeptParseIsARenderingOfItsOwn) {
  const LinkLookups lookups = test_lookups();
  const std::string expected_text = large_page("third");
  {
    std::string loaded = expected_text;
    PageSource facts = test_source(loaded, "spec/page.md", lookups);
    std::vector<AskedPageId> asked;
    facts.asked_page_ids = &asked;
    facts.html = false;
    read_columns(facts);
    EXPECT_FALSE(asked.empty());
  }
  const std::string answer_text = expected_text;
  const auto from_kept = page_json(read_columns(test_source(answer_text, "spec/page.md", lookups)));
  const auto own = page_json(read_columns(test_source(answer_text, "spec/page.md", lookups)));
  EXPECT_EQ(json::to_compact(from_kept), json::to_compact(own));
}

}  // namespace
}  // namespace zenip::render
