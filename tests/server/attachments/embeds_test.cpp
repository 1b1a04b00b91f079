// Fenced blocks of a message, the embed blocks an agent writes into a message checked
// against the fixture book, and the embed blocks and block id markers made for `embeds`.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "questions/fenced_blocks.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/embeds.hpp"
#include "server/conversations/message_references.hpp"
#include "server/documents/page_rendering.hpp"
#include "state_home.hpp"

namespace zenip::server::testing {
namespace {

// Checks, mostly by tables of cases, how fenced blocks are found in a message, which embeds an
// agent may write there, and how embed text, id markers and merged page writes come out. The
// parser and the marker insertion work on plain strings, while the other tests need a StateHome
// with a book or scratch file on disk. Making embed text also changes the page it points to, so
// that test compares both the returned text and the file.
TEST(FencedBlocks, AreFoundWithTheirInfoWordTextAndLines) {
  using questions::FencedBlock;
  struct Case {
    std::string text;
    std::vector<FencedBlock> blocks;
  };
  // A closing fence must be at least as long as the opening one: after `~~~~` the line `~~~` is
  // body text and `~~~~~` closes. Only the first info word is kept, in its own case. A fence never
  // closed, or one with a backtick in its info word, yields no block.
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

// An empty string means the message was accepted. Only Error is caught, so another kind of
// exception fails the test itself.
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
  // `error` is only the start of the expected message, up to the line of the opening fence,
  // because the reason after it differs from case to case.
  struct Case {
    bool agent;
    std::string text;
    std::string error;
  };
  // The last case repeats a bad embed with `agent` false and passes: a missing block is refused
  // only in an agent's message.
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
    // The empty case needs its own comparison, since every string starts with an empty one and
    // starts_with would accept an error here.
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
  }
  auto missing = embed_error(home, book, true, "```embed\nsrc: index.md#nothing\n```\n");
  EXPECT_TRUE(missing.ends_with(". In a message `src` counts from the book's folder.")) << missing;
}

// Returns the first block holding the words. ADD_FAILURE doesn't stop the test, so the caller goes
// on with an empty key after a miss.
std::string key_of_block(const model::PageView& view, std::string_view words) {
  for (const auto& block : view.blocks) {
    if (block.text.find(words) != std::string::npos) return block.key;
  }
  ADD_FAILURE() << "no block holds " << words;
  return {};
}

// Gives the id form of a block key, as in `a/1` to `a-1`. The key is taken by value, so the
// caller's copy keeps its slashes.
std::string dashed(std::string key) {
  std::replace(key.begin(), key.end(), '/', '-');
  return key;
}

TEST(EmbedText, GivesBlocksIdsWithoutSplittingListsOrTakingAnIdTwice) {
  StateHome home;
  auto book = home.open_fixture_book();
  const auto page = book.path / "lists.md";
  // The change from `-` to `*` starts a second list, so "three" is a block right after another
  // list. A marker between them is what the test rules out.
  const std::string lists = "# Lists\n\n- one\n- two\n\n* three\n\n<!-- zenip: columns, -->\nUnder a directive.\n\n";
  // The page is written once without the id marker just to learn the block keys, because the
  // marker written next is built from one of them.
  zenip::testing::write_text(page, lists + "Holds an id.\n\nNamed by key.\n");
  auto view = get_book_page(*home.state, "d1", "lists");
  const std::string three = key_of_block(view, "three");
  const std::string directive = key_of_block(view, "Under a directive");
  const std::string named = key_of_block(view, "Named by key");
  // Another block already holds the id the last paragraph's key would give.
  const std::string marked = lists + "<!-- zenip: id " + dashed(named) + " -->\nHolds an id.\n\nNamed by key.\n";
  zenip::testing::write_text(page, marked);

  // The cases in order: a list, a paragraph under a directive, a paragraph whose natural id is
  // taken, shown read-only, and a heading.
  std::vector<model::EmbedInput> embeds = {{"lists", three, false}, {"lists", directive, false}, {"lists", named, true},
                                    {"lists", "lists", false}};
  auto embedded = embed_block_text(*home.state, book, embeds, true);
  // The list keeps its plain key and the heading its own name, so neither needs a marker. The
  // taken id gets `-2` added, and the read-only embed a `mode: read` line.
  EXPECT_EQ(embedded.text, "```embed\nsrc: lists.md#" + three + "\n```\n\n```embed\nsrc: lists.md#" + dashed(directive) +
                               "\n```\n\n```embed\nsrc: lists.md#" + dashed(named) +
                               "-2\nmode: read\n```\n\n```embed\nsrc: lists.md#lists\n```");
  // Four embeds point to the same page, yet it is listed once.
  EXPECT_EQ(embedded.pages, std::vector<std::string>{"lists"});
  // The id joins the `columns` directive already above its paragraph, whose trailing comma isn't
  // doubled. No marker appears beside the lists.
  EXPECT_EQ(zenip::testing::read_text(page),
            "# Lists\n\n- one\n- two\n\n* three\n\n<!-- zenip: columns, id " + dashed(directive) +
                " -->\nUnder a directive.\n\n<!-- zenip: id " + dashed(named) + " -->\nHolds an id.\n\n<!-- zenip: id " +
                dashed(named) + "-2 -->\nNamed by key.\n");
  EXPECT_TRUE(embed_block_text(*home.state, book, {}, true).text.empty());
}

TEST(BlockIdMarkers, GoAboveTheBlockOrJoinTheDirectiveAboveIt) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t first_line;
    std::string expected;
  };
  const Case cases[] = {
      {"plain line above", "# A\n\nText.\n", 2, "# A\n\n<!-- zenip: id a-1 -->\nText.\n"},
      {"first line", "Text.", 0, "<!-- zenip: id a-1 -->\nText."},
      {"past the end", "Text.", 7, "Text.\n<!-- zenip: id a-1 -->"},
      {"directive above", "<!-- zenip: columns -->\nText.", 1, "<!-- zenip: columns, id a-1 -->\nText."},
      {"directive with a trailing comma", "  <!--  zenip: columns,  -->\nText.", 1,
       "<!-- zenip: columns, id a-1 -->\nText."},
      {"other comment above", "<!-- a note -->\nText.", 1, "<!-- a note -->\n<!-- zenip: id a-1 -->\nText."},
      // The marker takes the page's line ending.
      {"crlf lines", "# A\r\n\r\nText.\r\n", 2, "# A\r\n\r\n<!-- zenip: id a-1 -->\r\nText.\r\n"},
      {"crlf past the end", "Text.\r\n", 1, "Text.\r\n<!-- zenip: id a-1 -->\r\n"},
      {"crlf directive above", "<!-- zenip: columns -->\r\nText.\r\n", 1,
       "<!-- zenip: columns, id a-1 -->\r\nText.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(insert_block_id(c.text, c.first_line, "a-1"), c.expected);
  }
}

TEST(BookFileWrites, MergeIntoWhatTheFileHoldsNow) {
  // `before` is what the writer had read, `text` what it wants to save, and `on_disk` what the
  // file holds by then.
  struct Case {
    const char* name;
    std::string on_disk;
    std::string before;
    std::string text;
    std::string expected;
  };
  // In the second case the disk gained `d` while the writer added `Z` on top, and both survive.
  // With a blank `before` there is no common text to merge from, so new text goes below what is
  // there, and blank or identical text adds nothing.
  const Case cases[] = {
      {"unchanged since read", "a\nb\n", "a\nb\n", "a\nX\nb\n", "a\nX\nb\n"},
      {"changed elsewhere since read", "a\nb\nc\nd\n", "a\nb\nc\n", "Z\na\nb\nc\n", "Z\na\nb\nc\nd\n"},
      {"blank start, new text added below", "kept  \n\n", "", "new", "kept\n\nnew"},
      {"blank start, blank text", "kept\n", " ", "", "kept\n"},
      {"blank start, same text", "kept\n", "", "kept\n", "kept\n"},
      {"crlf file stays crlf", "a\r\nb\r\n", "a\r\nb\r\n", "a\r\nX\nb\r\n", "a\r\nX\r\nb\r\n"},
  };
  StateHome home;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = home.scratch("page.md");
    // The cases share one file, so it must be written afresh each time.
    zenip::testing::write_text(file, c.on_disk);
    write_book_file_merged(*home.state, file, c.before, c.text);
    EXPECT_EQ(zenip::testing::read_text(file), c.expected);
  }
  // Even a blank `before` doesn't create the file: it is read first, and failing that throws. The
  // check after the catch makes sure nothing was left on disk.
  try {
    write_book_file_merged(*home.state, home.scratch("missing.md"), "", "x");
    ADD_FAILURE() << "a missing file was written";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "cannot read " + home.scratch("missing.md").string());
  }
  EXPECT_FALSE(std::filesystem::exists(home.scratch("missing.md")));
}

}  // namespace
}  // namespace zenip::server::testing
