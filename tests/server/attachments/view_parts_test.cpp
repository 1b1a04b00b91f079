// Parts of view blocks named by references: read against the rows of the fixture
// book's board, table and list, strict for agents and lenient for the human.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "server/conversations/message_references.hpp"
#include "server/documents/page_rendering.hpp"
#include "state_home.hpp"

namespace zenip::server::testing {
namespace {

// Each case sends one block anchor through resolve_message_reference and looks at what comes back.
// complete() returns either the stored anchor or the text of the refusal, so the same helper
// serves the strict calls (agent true) and the lenient ones (agent false).
class ViewParts : public ::testing::Test {
 protected:
  // home has to stay declared before book: members are initialised in this order, and book is
  // opened through home.
  StateHome home;
  model::Document book = home.open_fixture_book();

  // The block anchor as stored, or the refusal's text.
  std::variant<model::AnchorBlock, std::string> complete(const std::string& block, std::optional<std::string> part,
                                                         bool agent, std::optional<std::string> quote = std::nullopt) {
    model::AnchorBlock anchor;
    anchor.block = block;
    anchor.part = std::move(part);
    anchor.quote = std::move(quote);
    // A marker that does not come from the book. If it is still there afterwards, the resolver
    // kept the view it was sent; another value, or none, shows that the resolver decided the view
    // itself.
    anchor.view = model::ViewLevel{"written by the writer", "x"};
    try {
      auto refs = resolve_message_reference(*home.state, book, agent,
                                            {anchor_place(anchor, "board", std::nullopt, std::nullopt)});
      // Only one reference goes in, so entry 0 is its result. Only Error counts as a refusal;
      // another exception leaves the helper and fails the test.
      return std::get<model::AnchorBlock>(refs.at(0).anchor);
    } catch (const Error& error) {
      return error.message();
    }
  }
};

// The other tests rely on this numbering: board/1 is the board, board/2 the table, board/3 the
// list. If the fixture page changes, this test tells so before their messages confuse.
TEST_F(ViewParts, TheFixtureHasABoardATableAndAList) {
  auto page = get_book_page(*home.state, "d1", std::string("board"));
  std::vector<std::string> views;
  for (const auto& block : page.blocks) {
    if (block.plugin && block.plugin->plugin == "view") views.push_back(block.key);
  }
  EXPECT_EQ(views, (std::vector<std::string>{"board/1", "board/2", "board/3"}));
}

TEST_F(ViewParts, PartsAreWrittenInTheirCanonicalForm) {
  struct Case {
    std::string block;
    std::optional<std::string> part;
    bool agent;
    std::optional<std::string> stored_part;
    std::optional<std::string> excerpt;
    std::optional<model::ViewLevel> view;
  };
  using VL = model::ViewLevel;
  // With agent true, a part is matched loosely and stored exactly: `group: in progress ` loses its
  // outer spaces, matches without regard to case or emoji, and becomes `group:🔨 In progress`. An
  // empty group is a real one, stored as `group:` and shown as `No status`. With agent false, a
  // part that matches nothing stays as typed and has no excerpt, yet the view still names it, as
  // in `column nothing`; `rows:1` is of no known kind and gets no view.
  const std::vector<Case> cases = {
      {"board/1", std::nullopt, true, std::nullopt, std::nullopt, VL{"board", std::nullopt}},
      {"board/1", "group:done", true, "group:✅ Done", "✅ Done", VL{"board", "column ✅ Done"}},
      {"board/1", "group: in progress ", true, "group:🔨 In progress", "🔨 In progress",
       VL{"board", "column 🔨 In progress"}},
      {"board/1", "group:", true, "group:", "No status", VL{"board", "column No status"}},
      {"board/3", "group:done", true, "group:✅ Done", "✅ Done", VL{"list", "group ✅ Done"}},
      {"board/1", "page:Login-fehler", true, "page:tasks/login", "Login-Fehler", VL{"board", "card Login-Fehler"}},
      {"board/2", "page:tasks/plan.md", true, "page:tasks/plan", "Plan", VL{"table", "row Plan"}},
      {"board/2", "column:due", true, "column:due", "due", VL{"table", "column due"}},
      {"board/2", "column:title", true, "column:Title", "Title", VL{"table", "column Title"}},
      {"board/1", "rows:1", false, "rows:1", std::nullopt, std::nullopt},
      {"board/1", "group:nothing", false, "group:nothing", std::nullopt, VL{"board", "column nothing"}},
      {"board/1", "page:nobody", false, "page:nobody", std::nullopt, VL{"board", "card nobody"}},
      {"board/1", "column:due", false, "column:due", std::nullopt, VL{"board", "column due"}},
      // A block of the page that is no view: no view, no part.
      {"board", std::nullopt, true, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block + " " + c.part.value_or("-"));
    auto result = complete(c.block, c.part, c.agent);
    // Has to come before std::get below, which throws when the refusal's text is held. The text
    // streamed here is read only when the check fails, and then it is the alternative held.
    ASSERT_TRUE(std::holds_alternative<model::AnchorBlock>(result)) << std::get<std::string>(result);
    const auto& anchor = std::get<model::AnchorBlock>(result);
    EXPECT_EQ(anchor.part, c.stored_part);
    EXPECT_EQ(anchor.excerpt, c.excerpt);
    EXPECT_EQ(anchor.view, c.view);
  }
}

TEST_F(ViewParts, AnAgentsBlockMustBeOnThePage) {
  auto refused = complete("board/9", std::nullopt, true);
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_EQ(std::get<std::string>(refused),
            "page `board` has no block `board/9`; its blocks are board, board/1, board/2, board/3. `zenip page show "
            "d1 board` lists them with their text");
  // A quote does not excuse an unknown block: the agent is refused with it as well.
  EXPECT_TRUE(std::holds_alternative<std::string>(complete("board/9", std::nullopt, true, "some words")));
  // The human's message from a page that changed meanwhile is kept, not lost.
  EXPECT_TRUE(std::holds_alternative<model::AnchorBlock>(complete("board/9", std::nullopt, false)));
}

TEST_F(ViewParts, AnAnchorWithAQuoteKeepsItsView) {
  auto result = complete("board/1", "group:done", true, "some words");
  ASSERT_TRUE(std::holds_alternative<model::AnchorBlock>(result));
  // With a quote, the marker view survives and the part stays `group:done`; without one, the same
  // part is rewritten to `group:✅ Done`.
  EXPECT_EQ(std::get<model::AnchorBlock>(result).view, (model::ViewLevel{"written by the writer", "x"}));
  EXPECT_EQ(std::get<model::AnchorBlock>(result).part, "group:done");
}

TEST_F(ViewParts, AnAgentLearnsHowToNameAPart) {
  struct Case {
    std::string block;
    std::string part;
    std::string message;
  };
  // The four parts on board/1 are the ones kept as typed for the human. Where there are values to
  // choose from, the refusal lists them in the form a part is written in, so `group:` stands for
  // the cards without a status.
  const std::vector<Case> cases = {
      {"board/1", "rows:1",
       "a part of view block `board/1` is `group:<value>` for a column or a group, `page:<id>` for a page, or "
       "`column:<property>` in a table"},
      {"board/1", "page:nobody", "view block `board/1` shows no page `nobody`. `zenip view show d1 board` lists its pages"},
      {"board/1", "group:nothing",
       "view block `board/1` has no column `nothing`. It has: `group:`, `group:✅ Done`, `group:🔨 In progress`, "
       "`group:📝 Draft`, `group:💬 Needs feedback`, `group:⛔ Blocked`, `group:👀 In review`"},
      {"board/2", "group:done", "view block `board/2` is a table without groups, name a page with `page:<id>`"},
      {"board/2", "column:owner", "the table `board/2` has no column `owner`. It has: `column:Title`, `column:due`"},
      {"board/1", "column:due",
       "view block `board/1` is a board, only a table has columns of properties; a column of a board is "
       "`group:<value>`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    auto result = complete(c.block, c.part, true);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), c.message);
  }
}

}  // namespace
}  // namespace zenip::server::testing
