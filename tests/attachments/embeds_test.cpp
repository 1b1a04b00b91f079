// Fenced blocks of a message, and the embed blocks an agent writes into a message
// checked against the fixture book.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "questions/fenced_blocks.hpp"
#include "server/state/message_references.hpp"
#include "state_home.hpp"

namespace zenip::server::testing {
namespace {

TEST(FencedBlocks, AreFoundWithTheirInfoWordTextAndLines) {
  using questions::FencedBlock;
  struct Case {
    std::string text;
    std::vector<FencedBlock> blocks;
  };
  // Line numbers count from 1 and take in both fences: a block opened on the second line with one
  // line of text spans 2 to 4. A fence closes only on a run at least as long as its opener, so
  // `~~~` stays text inside `~~~~`. The text keeps its line endings, \r\n included, and the info
  // word keeps its case. An unclosed fence gives no block, nor does an opener with a backtick in
  // its info.
  const std::vector<Case> cases = {
      {"no fence", {}},
      {"a\n```embed\nsrc: a.md#b\n```\nafter", {{"embed", "src: a.md#b\n", 2, 4}}},
      {"  ~~~~ Questions extra\nx\n~~~\n~~~~~\n", {{"Questions", "x\n~~~\n", 1, 4}}},
      {"```\nplain\n```", {{"", "plain\n", 1, 3}}},
      {"```js\nnever closed\n", {}},
      {"``not a fence``\n", {}},
      {"```a`b\nx\n```", {}},
      {"```one\n```\n```two\ny\n```\n", {{"one", "", 1, 2}, {"two", "y\n", 3, 5}}},
      {"```embed\r\nsrc: x\r\n```\r\n", {{"embed", "src: x\r\n", 1, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(questions::find_fenced_blocks(c.text), c.blocks);
  }
}

// Gives the refusal's text, or "" when the message is accepted. Only Error is caught; any other
// exception fails the test.
std::string embed_error(StateHome& home, const model::Document& book, bool agent, const std::string& text) {
  try {
    check_message_embeds(*home.state, book, agent, text);
  } catch (const Error& error) {
    return error.message();
  }
  return "";
}

TEST(MessageEmbeds, AnAgentsEmbedMustNameABlockOfTheBook) {
  StateHome home;
  auto book = home.open_fixture_book();
  struct Case {
    bool agent;
    std::string text;
    std::string error;
  };
  // The last row repeats a refused embed with `agent` false and is accepted, as the check binds
  // agents only. The line named in an error is that of the opening fence in the message.
  const std::vector<Case> cases = {
      {true, "Look:\n```embed\nsrc: index.md#welcome/1\n```\n", ""},
      {true, "Look:\n```EMBED\nsrc: plans/q3.md#third-quarter/1\n```\n", ""},
      {true, "Old:\n```embed\nsrc: archive/2024-01-01-120000/old.md#gone/1\n```\n", ""},
      {true, "no embeds at all", ""},
      {true, "Look:\n\n```embed\nsrc: index.md#nothing\n```\n",
       "the embed block on line 3: "},
      {true, "```embed\nsrc: ../../../../etc/passwd.md#x\n```\n", "the embed block on line 1: "},
      {true, "```embed\nsrc: index.md#welcome/1\nmode: sideways\n```\n", "the embed block on line 1: "},
      {false, "```embed\nsrc: index.md#nothing\n```\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto error = embed_error(home, book, c.agent, c.text);
    // Every text starts with "", so an accepted case needs its own exact comparison.
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
  }
  auto missing = embed_error(home, book, true, "```embed\nsrc: index.md#nothing\n```\n");
  EXPECT_TRUE(missing.ends_with(". In a message `src` counts from the book's folder.")) << missing;
}

}  // namespace
}  // namespace zenip::server::testing
