// Embed blocks filled from the pages they name, the references `embed.target` gives,
// an agent's id marker merged into a page changed since it was read, and the live
// blocks of a page: setup steps and the pictures plugin blocks draw.
#include <gtest/gtest.h>

#include "core/record.hpp"
#include "server/documents/embeds.hpp"
#include "server/documents/embed_fill.hpp"
#include "server/documents/live_blocks.hpp"
#include "server/documents/page_rendering.hpp"
#include "state_home.hpp"

namespace zenip::server::testing {
namespace {

using zenip::testing::read_text;
using zenip::testing::write_text;

// Exercises the handlers that fill an embed block and that give an embed's reference, against a
// small book of Markdown pages, then calls the live block functions directly on input made by
// hand. The fixture writes the pages and registers their folder as document `d1`, and the handlers
// reach them through that id. Some calls also write to a page, so those tests read the file back
// and count the page edits the store recorded.
class EmbedFill : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(book());
    // guide.md holds an embed of deep.md inside its Setup section, so embedding that section meets
    // a second embed. In plan.md two paragraphs share one heading, which makes `architektur/2` the
    // key of "Second.".
    write_text(book() / "guide.md", "# Guide\n\n## Setup\n\nInstall it.\n\n```embed\nsrc: deep.md#inner\n```\n\n## Other\n\nMore.\n");
    write_text(book() / "deep.md", "# Deep\n\n## Inner\n\nDeep text.\n");
    write_text(book() / "plan.md", "# Plan\n\n## Architektur\n\nFirst.\n\nSecond.\n");
    model::Document document;
    document.id = "d1";
    document.path = book();
    document.title = "Book";
    document.format = "book";
    // The store is filled directly and the change list is left alone, so the setup records no page
    // edit and page_edits() counts from zero. The counter is set to match the id `d1` given by
    // hand above.
    commit_state_events(*home_.state, [&](Store& store, ChangeList&) {
      store.documents.push_back(document);
      store.counters.document = 1;
    });
  }
  std::filesystem::path book() const { return home_.scratch("book"); }
  // `page` is the page the embed block stands on, not the one it shows. The answer is turned into
  // JSON so that a test can compare exact text, nulls and field order included.
  json::value fill(std::string document, std::string source, std::optional<std::string> page = "plan") {
    return record::to_value(handle_embed_fill(*home_.state, {std::move(document), std::move(page), std::move(source)}));
  }
  // Counts over the whole event list and never resets, so a test shows that a later call recorded
  // nothing by finding the same number again.
  std::size_t page_edits() {
    std::size_t count = 0;
    for (const auto& event : home_.state->lock_store()->events) {
      count += std::holds_alternative<model::PageEdited>(event.payload);
    }
    return count;
  }

  StateHome home_;
};

TEST_F(EmbedFill, RefusalsAreDataNotErrors) {
  EXPECT_EQ(json::to_compact(fill("d9", "src: guide.md#setup").at("data")), R"({"error":"no_document"})");
  // A bare fragment isn't taken as a block of the embedding page: without a file before `#` there
  // is no source.
  EXPECT_EQ(json::to_compact(fill("d1", "src: #setup").at("data")), R"({"error":"no_src"})");
  // The page is found here and only the fragment is missing, so the answer still carries the page
  // and its title beside the error.
  const auto no_block = fill("d1", "src: guide.md");
  EXPECT_EQ(json::to_compact(no_block.at("data")),
            R"({"src":"guide.md","fragment":null,"read_only":false,"title":null,"error":"no_block","page":"guide","page_title":"Guide"})");
  EXPECT_EQ(no_block.at("diagnostics").at(0).at("message").as_string(),
            "name a block or a heading after `#`, `src: guide.md#id`");
  // A path that climbs out of the book's folder gets an error of its own, distinct from that of a
  // page missing inside the book.
  EXPECT_EQ(fill("d1", "src: ../../outside.md#x").at("data").at("error").as_string(), "other_book");
  EXPECT_EQ(fill("d1", "src: guide.md#nothing").at("data").at("error").as_string(), "no_block");
  EXPECT_EQ(fill("d1", "src: gone.md#x").at("data").at("error").as_string(), "no_page");
}

TEST_F(EmbedFill, ASectionIsShownWithItsTextsAndAnEmbedInsideEndsNested) {
  const auto filled = fill("d1", "src: guide.md#setup\nmode: read\n");
  EXPECT_EQ(filled.at("plugin").as_string(), "embed");
  const auto& data = filled.at("data").as_object();
  EXPECT_EQ(data.at("page").as_string(), "guide");
  EXPECT_TRUE(data.at("read_only").as_bool());
  EXPECT_TRUE(data.at("section").as_bool());
  EXPECT_EQ(data.at("heading").as_string(), "Setup");
  EXPECT_FALSE(data.at("by_key").as_bool());
  const auto& blocks = data.at("blocks").as_array();
  // The two blocks are the paragraph and the inner embed. The section's heading is told in
  // `heading` instead, and `## Other` ends the section.
  ASSERT_EQ(blocks.size(), 2u) << json::to_compact(data);
  EXPECT_EQ(data.at("texts").at(blocks[0].at("key").as_string()).as_string(), "Install it.\n");
  // The embed inside the embedded part is resolved, not expanded.
  const auto& inner = blocks[1].at("plugin").at("data");
  EXPECT_EQ(inner.at("page").as_string(), "deep");
  EXPECT_TRUE(inner.at("nested").as_bool()) << json::to_compact(inner);
  EXPECT_FALSE(inner.as_object().contains("blocks"));
}

TEST_F(EmbedFill, TargetWritesAnIdMarkerForABlockNamedByItsKey) {
  // A key such as `architektur/2` counts position, so a paragraph added above would shift it. The
  // block therefore gets a written id, the key with its slash turned into a dash, and the
  // reference uses that id.
  EXPECT_EQ(handle_embed_target(*home_.state, {"d1", "guide", "plan", "architektur/2"}), "plan.md#architektur-2");
  EXPECT_EQ(read_text(book() / "plan.md"), "# Plan\n\n## Architektur\n\nFirst.\n\n<!-- zenip: id architektur-2 -->\nSecond.\n");
  EXPECT_EQ(page_edits(), 1u);
  // An id or a heading is used as it is; nothing more is written.
  EXPECT_EQ(handle_embed_target(*home_.state, {"d1", "nope", "plan", "architektur-2"}), "plan.md#architektur-2");
  // The second name, `nope` in the call above, is no page of the book and yet that call succeeds,
  // while an unknown third name is refused below.
  EXPECT_EQ(handle_embed_target(*home_.state, {"d1", "guide", "plan", "architektur"}), "plan.md#architektur");
  EXPECT_EQ(page_edits(), 1u);
  EXPECT_EQ(error_of([&] { handle_embed_target(*home_.state, {"d9", "guide", "plan", "x"}); }), "unknown document `d9`");
  EXPECT_EQ(error_of([&] { handle_embed_target(*home_.state, {"d1", "guide", "gone", "x"}); }),
            "no page `gone` in the book");
  EXPECT_EQ(error_of([&] { handle_embed_target(*home_.state, {"d1", "guide", "plan", "x"}); }),
            "`plan` has no block `x`");
}

TEST_F(EmbedFill, AnAgentsMarkerIsMergedIntoThePageAsItIsNowAndAnnouncedToNoOne) {
  write_text(book() / "notes.md", "# Notes\r\n\r\nFirst.\r\n\r\nSecond.\r\n");
  auto view = get_book_page(*home_.state, "d1", "notes");
  // The human adds a line after the page was read.
  write_text(book() / "notes.md", "# Notes\r\n\r\nFirst.\r\n\r\nSecond.\r\n\r\nAdded meanwhile.\r\n");
  std::size_t second = 0;
  // If no block matched, `second` would stay 0 and the marker would land on another block, which
  // the comparison of the file's text below would catch.
  for (std::size_t i = 0; i < view.blocks.size(); ++i) {
    if (view.blocks[i].text.find("Second") != std::string::npos) second = i;
  }
  // `view` is older than the file by now. The marker must go above "Second." and the line added
  // since must survive, with the page's CRLF endings kept.
  ASSERT_EQ(ensure_block_id(*home_.state, "d1", "notes", view, second, /*agent_author=*/true), "notes-2");
  EXPECT_EQ(read_text(book() / "notes.md"),
            "# Notes\r\n\r\nFirst.\r\n\r\n<!-- zenip: id notes-2 -->\r\nSecond.\r\n\r\nAdded meanwhile.\r\n");
  // Unlike the marker handle_embed_target writes above, which records one edit, one written with
  // agent_author set leaves no PageEdited event.
  EXPECT_EQ(page_edits(), 0u);
}

TEST(LiveBlocks, PluginPicturesAreNumberedPerFenceWord) {
  const auto svg = [](std::string caption) {
    return "<figure><svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg><figcaption>" + caption +
           "</figcaption></figure>";
  };
  model::PageView page;
  // Line numbers follow the order of the calls, starting at 1. Leaving `html` unset stands for a
  // plugin block that has drawn nothing.
  const auto add = [&](std::string key, std::string plugin, std::string lang, std::optional<std::string> html) {
    model::PageBlock block;
    block.key = std::move(key);
    block.start_line = static_cast<std::uint32_t>(page.blocks.size() + 1);
    block.plugin.emplace();
    block.plugin->plugin = std::move(plugin);
    block.plugin->lang = std::move(lang);
    block.plugin->html = std::move(html);
    page.blocks.push_back(std::move(block));
  };
  // One block may hold several pictures: these two become chart-1 and chart-2, with `nth` 0 and 1
  // inside block `a`.
  add("a", "charts", "chart", svg("one") + svg("two"));
  add("b", "charts", "graph", svg("three"));
  // The figma block yields no diagram although it carries a picture. Block `d` has no HTML and
  // uses up no number, so the picture of `e` is chart-3.
  add("c", "figma", "figma", svg("never"));
  add("d", "charts", "chart", std::nullopt);
  add("e", "charts", "chart", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>");
  add_plugin_pictures(page);
  std::vector<std::string> ids, titles, blocks;
  std::vector<std::uint64_t> nths;
  for (const auto& diagram : page.diagrams) {
    ids.push_back(diagram.id);
    titles.push_back(diagram.title);
    blocks.push_back(diagram.block);
    // 99 stands in for a missing `nth`, so an unset value fails the comparison instead of passing
    // as 0.
    nths.push_back(diagram.nth.value_or(99));
    EXPECT_EQ(diagram.format, "svg");
    EXPECT_TRUE(diagram.exists);
  }
  // The number in an id runs on across blocks with the same fence word, while `nth` starts again
  // in each block: chart-3 has `nth` 0. Without a caption the title falls back to the plugin's
  // name, as for `e`.
  EXPECT_EQ(ids, (std::vector<std::string>{"chart-1", "chart-2", "graph-1", "chart-3"}));
  EXPECT_EQ(titles, (std::vector<std::string>{"one", "two", "three", "charts"}));
  EXPECT_EQ(blocks, (std::vector<std::string>{"a", "a", "b", "e"}));
  EXPECT_EQ(nths, (std::vector<std::uint64_t>{0, 1, 0, 0}));
}

TEST(LiveBlocks, ASetupBlockTakesItsFirstStepWithAValue) {
  // An empty step and one holding only a comment are both passed over, so `agents` wins, and
  // `later` is ignored because a value has been found.
  EXPECT_EQ(json::to_compact(setup_block_data("step:\nstep: # only a comment\nstep: agents\nstep: later\n", false)),
            R"({"step":"agents","acts":false})");
  EXPECT_EQ(json::to_compact(setup_block_data("title: x\n", true)), R"({"step":null,"acts":true})");
}

}  // namespace
}  // namespace zenip::server::testing
