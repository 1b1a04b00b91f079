// A bounded, seeded mutation loop over the edits: no crash, no hang, and the edits that
// have nothing to do give the text back unchanged.
#include <gtest/gtest.h>

#include <random>

#include "book/book_file_edit.hpp"
#include "book/front_matter_edit.hpp"
#include "book/link_move.hpp"
#include "book/page_source.hpp"
#include "book/task_box.hpp"
#include "core/fs.hpp"

namespace zenip::book::testing {
namespace {

// Runs the text edits on damaged pages and book files to show that they cope with input of any
// shape. A fixture is read once, each round changes a copy of it at random, and that copy goes
// through all the edits. Some results are checked for exact properties; for the others it is
// enough that the call returns.
std::string edits_fixture(const char* name) {
  return fs::read_file(std::string(ZENIP_FIXTURES_DIR) + "/book/edits/" + name);
}

std::string mutate_for_edits(std::mt19937& random, std::string text) {
  static constexpr std::string_view pieces[] = {"\n", "\r\n", "---\n", "```", "~~~", "](", ")", "[", "#", "# ",
                                                "- [ ] ", "%", "%2", "\"", "'", "[[sections]]\n", "=", "{", "}", ":"};
  int steps = 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < steps; ++i) {
    // The added 1 lets a piece go in at the very end, and empty text is handled apart because its
    // only position is 0.
    std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    switch (random() % 3) {
      case 0: text.insert(at, pieces[random() % std::size(pieces)]); break;
      // Erasing near the end is fine, as `erase` stops at the end of the text; a count of 0 leaves
      // this step without effect.
      case 1: text.erase(at, random() % 8); break;
      // Any byte value may come up, so the text can hold zero bytes and broken UTF-8.
      default: text.insert(at, 1, static_cast<char>(random() % 256)); break;
    }
  }
  return text;
}

TEST(EditsFuzz, MutatedPagesAndBookFiles) {
  // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
  std::mt19937 random(20261217);
  const std::string page = edits_fixture("page.md");
  const std::string book = edits_fixture("zenip.toml");
  auto no_moves = [](const std::filesystem::path&) -> std::optional<std::filesystem::path> { return std::nullopt; };
  for (int round = 0; round < 1500; ++round) {
    // The fixtures alternate, but both go through all the edits, so page edits also meet TOML and
    // the book file edits meet markdown.
    std::string text = mutate_for_edits(random, round % 2 ? page : book);
    auto line = static_cast<std::uint32_t>(random() % 40);
    if (auto ticked = set_task_state(text, line, true)) {
      // Ticking a box replaces one character in place, as from `[ ]` to `[x]`, so the length stays
      // and at most one byte differs; a box already ticked may differ in none.
      ASSERT_EQ(ticked->size(), text.size());
      std::size_t differing = 0;
      for (std::size_t i = 0; i < text.size(); ++i) differing += (*ticked)[i] != text[i];
      ASSERT_LE(differing, 1u);
    }
    // With the same folder before and after and no file moved, no link has a reason to change,
    // however broken the text is.
    auto same = rewrite_links_for_move(text, "/book", "/book", no_moves);
    ASSERT_EQ(same.text, text);
    ASSERT_EQ(same.changed, 0u);
    ASSERT_EQ(unlink_links_to(text, "/book", "/elsewhere/x.md").text, text);
    // A move into a deeper folder may change relative links, so only its completion counts.
    rewrite_links_for_move(text, "/book", "/book/deep", no_moves);
    set_front_matter_property(text, "Status", model::PropertyValue("a: b"));
    ASSERT_EQ(set_front_matter_property(text, "not-there-at-all", std::nullopt), text);
    set_page_title_in_source(text, "T");
    insert_text_after_title(text, "> q");
    page_source_from_template(text, text, "T");
    page_is_empty(text);
    (void)edit_book_toml_entry(text, "[[sections]]", random() % 3, "title", "\"x\"");
    (void)edit_book_toml_entry(text, "[[sections]]", 0, "order", std::nullopt);
    (void)remove_book_toml_entry(text, "[[resources]]", random() % 2);
    std::vector<TomlPathChange> changes;
    rewrite_value_paths(text, 0, round % 3 == 0, "k", "guide", "docs", changes);
  }
}

}  // namespace
}  // namespace zenip::book::testing
