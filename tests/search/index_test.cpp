// Search entries of pages: what a page entry holds, how a page scores, and which block
// of it is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/fold.hpp"
#include "search/index.hpp"

namespace zenip::search {
namespace {

// The level is set for headings alone. It defaults to 2 because a heading of level 1 is left out
// of the page entry and would not show up in the blocks.
model::PageBlock block(std::string key, model::BlockKind kind, std::string text, std::uint8_t level = 2) {
  model::PageBlock b;
  b.key = std::move(key);
  b.kind = kind;
  b.text = std::move(text);
  if (kind == model::BlockKind::heading) b.level = level;
  return b;
}

// One page that holds something for each rule of the entry: what is kept, what is dropped and what
// is replaced. The tests below count on its exact words and keys, so a changed text here can
// change scores there.
model::PageView page_view() {
  model::PageView view;
  view.entry.id = "plan";
  view.entry.title = "Review plan";
  view.entry.hash = "h1";
  // Two names that differ only in case, the first with a list and the second with plain text. The
  // name is compared without case and the first one decides, so the `Done` of the second must not
  // become the status.
  view.entry.properties = {{"STATUS", std::vector<std::string>{"a"}}, {"status", std::string("Done")},
                           {"Tags", std::vector<std::string>{"a", "b"}}};
  // `log` sits at three qualities or places: inside `catalog`, as a whole word in two equal
  // headings, and in code, which is not searched. The block of spaces has no words and is dropped.
  view.blocks = {block("plan/0", model::BlockKind::heading, "Review plan", 1),
                 block("plan/1", model::BlockKind::paragraph, "A catalog of steps."),
                 block("plan/2", model::BlockKind::code, "int main() { log(); }"),
                 block("steps/3", model::BlockKind::heading, "Log steps"),
                 block("steps/4", model::BlockKind::paragraph, "   "),
                 block("more/5", model::BlockKind::heading, "Log steps")};
  model::DiagramEntry diagram;
  diagram.id = "flow";
  diagram.title = "Flow";
  model::OutlineNode start;
  start.key = "A";
  start.label = "Start<br>here";
  model::OutlineNode blank;
  // A label of white space shows nothing, so the entry uses the key `B` in its place.
  blank.key = "B";
  blank.label = " ";
  diagram.outline.nodes = {start, blank};
  view.diagrams = {diagram};
  return view;
}

TEST(PageEntry, HoldsTextBlocksNodesPropertiesAndStatus) {
  auto entry = build_page_entry(page_view());
  // The values of a list are joined by a space and the properties by a middle dot, in page order
  // and without their names. A list of one therefore looks like plain text.
  EXPECT_EQ(entry.properties, "a · Done · a b");
  EXPECT_FALSE(entry.status.has_value());  // the first status property holds a list
  ASSERT_EQ(entry.blocks.size(), 3u);      // no level-1 heading, no code, no blank block
  EXPECT_EQ(entry.blocks[0].key, "plan/1");
  EXPECT_TRUE(entry.blocks[1].heading);
  ASSERT_EQ(entry.nodes.size(), 2u);
  EXPECT_EQ(entry.nodes[0].label, "Start here");  // shown as drawn, matched as words
  EXPECT_EQ(entry.nodes[0].folded_label, "start here");
  EXPECT_EQ(entry.nodes[1].label, "B");
  EXPECT_EQ(entry.nodes[0].diagram_title, "Flow");
}

// The score is quality times the weight of the place. Both words of `plan review` are whole in the
// title, 2 * 3 * 10 = 60, and no block holds either, so none is reported. `catalog` is whole in a
// paragraph, 3 * 2 = 6, and `log` whole in a heading, 3 * 6 = 18.
TEST(PageEntry, ScoresAndPicksTheBestBlock) {
  auto entry = build_page_entry(page_view());
  struct Case {
    std::string query;
    bool matched;
    std::uint32_t score;
    std::string best;  // empty: none reported
  };
  for (const auto& c : std::vector<Case>{{"plan review", true, 60, ""},
                                         {"catalog", true, 6, "plan/1"},
                                         {"log", true, 18, "more/5"},     // heading beats "catalog"; later heading wins
                                         {"plan nowhere", false, 0, ""}}) {
    auto terms = query_terms(c.query);
    auto match = page_match(entry, terms);
    EXPECT_EQ(match.matched, c.matched) << c.query;
    // For a page that does not match, neither score nor block is looked at.
    if (!c.matched) continue;
    EXPECT_EQ(match.best ? match.best->key : "", c.best) << c.query;
    EXPECT_EQ(match.score, c.score) << c.query;
  }
}

// Id and hash together decide. With both equal the very same shared entry comes back, not an equal
// copy; another hash gives null, which tells the caller to build the page anew. No earlier index
// at all is allowed and gives null as well.
TEST(PageEntry, UnchangedPagesAreReused) {
  SearchIndex previous;
  previous.pages.push_back(std::make_shared<const PageEntry>(build_page_entry(page_view())));
  model::PageEntry same;
  same.id = "plan";
  same.hash = "h1";
  EXPECT_EQ(reusable_page_entry(&previous, same), previous.pages[0]);
  same.hash = "h2";
  EXPECT_EQ(reusable_page_entry(&previous, same), nullptr);
  EXPECT_EQ(reusable_page_entry(nullptr, same), nullptr);
}

// The aliases become one text for showing, joined by a comma and a space, while the term is also
// kept folded, `Bühne` as `buhne`, to be compared with folded query words.
TEST(PageEntry, GlossaryEntriesJoinAliases) {
  model::GlossaryTerm term{.term = "Bühne", .aliases = {"Stage", "Podium"}, .definition = "Where it plays.",
                           .definition_html = "", .page = "glossary", .anchor = "buhne"};
  auto entries = build_glossary_entries(std::vector<model::GlossaryTerm>{term});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].aliases, "Stage, Podium");
  EXPECT_EQ(entries[0].folded_term, "buhne");
}

}  // namespace
}  // namespace zenip::search
