// Bounded, seeded random inputs for the two readers of outside text: the front matter
// reader and the book file reader. Neither may crash, hang or give an out-of-range
// result; both runs take well under a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "book/book_file.hpp"
#include "book/new_page.hpp"
#include "book/page_source.hpp"
#include "core/text.hpp"
#include "markdown/front_matter.hpp"
#include "book/support.hpp"
#include "support/record_suite.hpp"

namespace zenip::book::testing {
namespace {

// Pieces that mean something to one reader or the other, and a few that do not.
const std::vector<std::string> fuzz_tokens = {
    "---", "...", ":", ": ", " ", "\t", "\n", "\r\n", "\r", "\"", "'", "\\", "[", "]", ",", "-", "- ", "|", ">",
    "|-", "#", " #", "title", "order", "Progress", "summary", "description", "file", "parent", "tags", "a", "7",
    "-9223372036854775809", "99999999999999999999", "é", "\xC4\xB0", "\xFF", "\xEF\xBB\xBF", "\xC2\xA0", "=", "{",
    "}", "[[", "]]", "[[sections]]", "[[pages]]", "[[properties]]", "[[resources]]", "[figma]", "[page_list]",
    "id", "path", "name", "type", "file_into", "modes", "edit", "true", "1979-05-27", "0x7f", "1.5", "'''", "\"\"\"",
    std::string("\0", 1)};

std::string random_text(std::mt19937& random, std::size_t pieces) {
  std::uniform_int_distribution<std::size_t> pick(0, fuzz_tokens.size() - 1);
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) text += fuzz_tokens[pick(random)];
  return text;
}

// Flips, inserts and cuts at random places of `seed`.
std::string mutated(std::mt19937& random, std::string text) {
  std::uniform_int_distribution<int> action(0, 3);
  int steps = std::uniform_int_distribution<int>(1, 6)(random);
  for (int i = 0; i < steps; ++i) {
    std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
    switch (action(random)) {
      case 0:
        if (at < text.size()) text[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        break;
      case 1: text.insert(at, random_text(random, 1)); break;
      case 2: text.erase(at, std::uniform_int_distribution<std::size_t>(0, 8)(random)); break;
      default: text.resize(at); break;
    }
  }
  return text;
}

void check_page(const std::string& text) {
  markdown::SplitPage page = markdown::split_front_matter(text);
  // The block read alone, as the loader reads it, is the split's.
  auto block = markdown::front_matter_block(text);
  ASSERT_EQ(block.has_value(), page.has_front_matter);
  if (block) {
    ASSERT_EQ(*block, page.block_text);
  }
  // Where the block's lines and the body lie, read as far as the closing marker alone.
  auto place = markdown::front_matter_place(text);
  ASSERT_EQ(place.has_value(), page.has_front_matter);
  if (place) {
    ASSERT_LE(place->body, text.size());
    ASSERT_EQ(std::string_view(text).substr(place->body), page.body);
    ASSERT_EQ(markdown::front_matter_block(text), place->lines.empty() ? std::string_view() : place->lines.substr(0, place->lines.size() - 1));
  }
  // The file a page shows, read only when its block may name one, is the fields' own.
  std::optional<std::string> file;
  if (block) {
    auto fields = markdown::front_matter_fields(*block);
    if (fields.file && !fields.file->empty()) file = fields.file;
  }
  ASSERT_EQ(markdown::front_matter_file(text), file);
  if (!page.has_front_matter) {
    ASSERT_EQ(page.body, text);
    ASSERT_TRUE(page.block_text.empty());
  } else {
    // Nothing is lost: the body is the text's own end, the block lies before it.
    ASSERT_TRUE(std::string_view(text).ends_with(page.body));
    ASSERT_NE(text.find(page.block_text), std::string::npos);
  }
  auto lines = content_lines(page.block_text);
  auto entries = markdown::parse_front_matter_entries(lines);
  std::size_t previous_end = 0;
  for (const auto& entry : entries) {
    ASSERT_LT(entry.first_line, entry.end_line);
    ASSERT_LE(entry.end_line, lines.size());
    ASSERT_GE(entry.first_line, previous_end);
    previous_end = entry.end_line;
  }
  (void)markdown::parse_front_matter(text);
}

TEST(FrontMatterFuzz, RandomPagesNeverCrashOrLoseText) {
  std::mt19937 random(20261217);
  const std::vector<std::string> seeds = {
      "---\ntitle: A\ntags: [a, \"b, c\", , '']\nbody: |\n  one\n\n  two\nmeta:\n  x: y\n---\nText\n",
      "---\r\nStatus: \"unclosed\r\norder: 9223372036854775808\r\n...\r\n",
      "---\n\"fi\\le\": other.md\nFILE : x.md\nprofile: y\n'file': ''\n---\n# Shown\n",
  };
  for (int i = 0; i < 4000; ++i) {
    std::string text = i % 2 ? mutated(random, seeds[static_cast<std::size_t>(i) % seeds.size()])
                             : "---\n" + random_text(random, 30) + "\n---\n" + random_text(random, 5);
    ASSERT_NO_FATAL_FAILURE(check_page(text)) << text::debug_quoted(text);
  }
}

// Whether a page is empty and its `order`, as read from all of its lines: every body line
// but the first "# " heading outside fences is white; the first `order` entry of the block.
bool empty_by_all_lines(std::string_view text) {
  auto lines = text::split_lines(text);
  auto span = markdown::find_front_matter(lines);
  auto heading = page_title_of_source(text);
  for (std::size_t i = span.found ? span.closing_line + 1 : 0; i < lines.size(); ++i) {
    if (heading && heading->line == i) continue;
    if (!text::trim(lines[i]).empty()) return false;
  }
  return true;
}

std::optional<std::int64_t> order_by_all_lines(std::string_view text) {
  auto lines = text::split_lines(text);
  auto span = markdown::find_front_matter(lines);
  if (!span.found) return std::nullopt;
  return book::front_matter_order_of_lines({lines.begin() + 1, lines.begin() + static_cast<long>(span.closing_line)});
}

// The loader reads these facts only as far as it must; they are what all lines say.
TEST(PageFactsFuzz, EmptinessAndOrderReadAsFarAsNeededAreThoseOfAllLines) {
  const std::vector<std::string> pieces = {"---", "...", "\n", "\r\n", "\r", " ", "\t", "\xC2\xA0", "# ", "#",
                                           "Title", "```", "~~~", "x", "order: 3", "Order : -7", "order:", "- 1",
                                           "  2", "[a]", "\xFF"};
  std::mt19937 random(20261219);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string text = i % 2 ? "---\n" : "";
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 24)(random);
    for (std::size_t k = 0; k < count; ++k) text += pieces[pick(random)];
    ASSERT_EQ(page_is_empty(text), empty_by_all_lines(text)) << text::debug_quoted(text);
    if (text::is_valid_utf8(text)) {
      ASSERT_EQ(front_matter_order_of_utf8(text), order_by_all_lines(text)) << text::debug_quoted(text);
    }
    ASSERT_EQ(front_matter_order_of_text(text), text::is_valid_utf8(text) ? order_by_all_lines(text) : std::nullopt)
        << text::debug_quoted(text);
  }
}

TEST(BookFileFuzz, RandomBookFilesReadOrFailWithAPlace) {
  std::mt19937 random(4488);
  const std::string seed = test::read_fixture(std::string(ZENIP_FIXTURES_DIR) + "/book/zenip.toml");
  for (int i = 0; i < 1500; ++i) {
    std::string text = i % 3 == 0 ? random_text(random, 20) : mutated(random, seed);
    auto config = parse_book_config(text);
    if (config) continue;
    const BookFileError& error = config.error();
    ASSERT_FALSE(error.message.empty()) << text::debug_quoted(text);
    ASSERT_FALSE(error.shown.empty());
    if (error.line > 0) {
      std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
      ASSERT_LE(error.line, lines) << text::debug_quoted(text);
      ASSERT_GE(error.column, 1u);
    }
  }
}

}  // namespace
}  // namespace zenip::book::testing
