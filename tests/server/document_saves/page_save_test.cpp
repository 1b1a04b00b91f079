// `page.save` over POST /api/rpc: the human's whole page merged into the file as the
// agent left it, the title kept in step with the first heading, conversations
// following their quoted words, and the answer's text, hash and conflict count.
#include <gtest/gtest.h>

#include "model/conversations/comment.hpp"
#include "server/document_saves/saving.hpp"
#include "saving_fixture.hpp"

namespace zenip::server::document_saves::testing {
namespace {

class PageSave : public SavingFixture {};

TEST_F(PageSave, MergesTheAgentsWritesAndCountsClashes) {
  // `conflicts` is the count expected in the answer; `sent` holds clashes the sender already knows
  // of and passes along with the save.
  struct Case {
    const char* name;
    std::string agent;   // what the agent wrote after the page was read
    std::string source;  // what the human sends
    std::string written;
    std::size_t conflicts;
    std::vector<merge::Conflict> sent;
  };
  // Each word stands on a line of its own between blank lines, so an edit of `alpha` and one of
  // `gamma` do not touch.
  const std::string base = "# Plan\n\nalpha\n\nbeta\n\ngamma\n";
  // In the last case the agent wrote nothing, so the merge itself has no clash: the count of 1
  // comes from the one sent along. In the case before it `alpha human` meets `alpha agent`, and
  // the count comes from the merge alone.
  const Case cases[] = {
      {"no agent write", base, "# Plan\n\nALPHA\n\nbeta\n\ngamma\n", "# Plan\n\nALPHA\n\nbeta\n\ngamma\n", 0, {}},
      {"agent edit elsewhere kept", "# Plan\n\nalpha\n\nbeta\n\nGAMMA by agent\n", "# Plan\n\nALPHA\n\nbeta\n\ngamma\n",
       "# Plan\n\nALPHA\n\nbeta\n\nGAMMA by agent\n", 0, {}},
      {"same line on both sides", "# Plan\n\nalpha agent\n\nbeta\n\ngamma\n", "# Plan\n\nalpha human\n\nbeta\n\ngamma\n",
       "# Plan\n\nalpha human\n\nbeta\n\ngamma\n", 1, {}},
      {"clashes sent along", base, "# Plan\n\nalpha\n\nbeta two\n\ngamma\n", "# Plan\n\nalpha\n\nbeta two\n\ngamma\n", 1,
       {{"beta two\n", "beta agent\n"}}},
  };
  open_book({{"plan", base}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_text(page_file("plan"), base);
    // The save finds `c.agent` in the file, whatever the previous case left there.
    write_text(page_file("plan"), c.agent);
    const auto since = cursor();
    json::array sent;
    for (const auto& conflict : c.sent) sent.push_back(json::object{{"ours", conflict.ours}, {"theirs", conflict.theirs}});
    // No author is given, and the save is announced all the same, unlike `task.check` and
    // `page.property`, which take such a call for the agent's.
    const auto answer =
        result("page.save", {{"page", "plan"}, {"base", base}, {"source", c.source}, {"conflicts", sent}});
    EXPECT_EQ(str(answer.at("source")), c.written);
    EXPECT_EQ(str(answer.at("hash")), text_hash(c.written));
    EXPECT_EQ(answer.at("conflicts").to_number<std::size_t>(), c.conflicts);
    EXPECT_EQ(read_text(page_file("plan")), c.written);
    const auto events = events_since(since, {"page_edited", "edit_conflict"});
    // A clash adds one `edit_conflict` event after the `page_edited`. The leading `::` is needed,
    // because plain `testing` would name the namespace this test stands in.
    ASSERT_EQ(events.size(), c.conflicts == 0 ? 1u : 2u) << ::testing::PrintToString(events);
    EXPECT_NE(events[0].find(R"("kind":"page_edited")"), std::string::npos) << events[0];
    if (c.conflicts > 0) {
      EXPECT_NE(events[1].find(R"("restored":false)"), std::string::npos) << events[1];
    }
  }
  // The same-line case names both sides, the human's first.
  write_text(page_file("plan"), "# Plan\n\nmine? no, theirs\n\nbeta\n\ngamma\n");
  const auto since = cursor();
  result("page.save", {{"page", "plan"}, {"base", base}, {"source", "# Plan\n\nmine\n\nbeta\n\ngamma\n"}});
  const auto clash = events_since(since, {"edit_conflict"});
  ASSERT_EQ(clash.size(), 1u);
  // The search text includes both brackets of the list, so a second clash in it would fail the
  // test too.
  EXPECT_NE(clash[0].find(R"("conflicts":[{"ours":"mine\n","theirs":"mine? no, theirs\n"}])"), std::string::npos)
      << clash[0];
}

// An empty source is a valid page here and empties the file, whereas `block.update` refuses a
// blank source for a whole block. With no bytes to mix in, the hash stays at its starting value.
TEST_F(PageSave, AnEmptyPageHashesToTheOffsetBasis) {
  open_book({{"plan", "# Plan\n"}});
  const auto answer = result("page.save", {{"page", "plan"}, {"base", "# Plan\n"}, {"source", ""}});
  EXPECT_EQ(json::to_compact(answer), R"({"source":"","hash":"cbf29ce484222325","conflicts":0})");
  EXPECT_EQ(read_text(page_file("plan")), "");
}

// A whole page is not turned back to the file's line ends, unlike a block in `block.update`. The
// base equals the file, so the agent changed nothing and the source is taken as it is.
TEST_F(PageSave, KeepsLineEndsAsSent) {
  open_book({{"plan", "# Plan\r\n\r\nold\r\n"}});
  const auto answer = result("page.save", {{"page", "plan"}, {"base", "# Plan\r\n\r\nold\r\n"}, {"source", "# Plan\n\nnew\n"}});
  EXPECT_EQ(str(answer.at("source")), "# Plan\n\nnew\n");
  EXPECT_EQ(read_text(page_file("plan")), "# Plan\n\nnew\n");
}

TEST_F(PageSave, ErrorsNameTheDocumentAndPage) {
  open_book({{"plan", "# Plan\n"}});
  // The params name a document themselves here; the other calls leave that to the helper.
  EXPECT_EQ(error("page.save", {{"document", "d99"}, {"page", "plan"}, {"base", ""}, {"source", ""}}),
            "unknown document `d99`");
  EXPECT_EQ(error("page.save", {{"page", "nope"}, {"base", ""}, {"source", ""}}),
            document_ + " has no page `nope`");
  // A missing base is an error that names the field. It is not read as an empty base.
  EXPECT_EQ(error("page.save", {{"page", "plan"}, {"source", ""}}).find("base") != std::string::npos, true);
}

// The rule works on two texts alone, so it is tested without a server or a book.
TEST(TitleRule, RenamesTheFrontMatterTitleWithTheFirstHeading) {
  struct Case {
    const char* name;
    std::string base;
    std::string source;
    std::string expected;
  };
  // What counts is that the first heading changed between base and source, not that title and
  // heading differ: in the last case `title: Other` stays above `# Same`. In the first case `#
  // Old` became `# New`, so the title becomes `New`. The key keeps its spelling, as `Title` shows,
  // and a page without a title does not gain one.
  const Case cases[] = {
      {"title follows", "---\ntitle: Old\n---\n# Old\n", "---\ntitle: Old\n---\n# New\n", "---\ntitle: New\n---\n# New\n"},
      {"title key in capitals", "---\nTitle: Old\n---\n# Old\n", "---\nTitle: Old\n---\n# New\n",
       "---\nTitle: New\n---\n# New\n"},
      {"no title property", "---\nstatus: x\n---\n# Old\n", "---\nstatus: x\n---\n# New\n",
       "---\nstatus: x\n---\n# New\n"},
      {"second level heading does not count", "---\ntitle: Old\n---\n## Old\n", "---\ntitle: Old\n---\n## New\n",
       "---\ntitle: Old\n---\n## New\n"},
      {"heading in fenced code does not count", "---\ntitle: Old\n---\n```\n# Old\n```\n",
       "---\ntitle: Old\n---\n```\n# New\n```\n", "---\ntitle: Old\n---\n```\n# New\n```\n"},
      {"heading unchanged", "---\ntitle: Other\n---\n# Same\n", "---\ntitle: Other\n---\n# Same\n",
       "---\ntitle: Other\n---\n# Same\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keep_title_in_step(c.base, c.source), c.expected);
  }
}

// The source still says `title: Old`, so the stored text is not the text sent. A sender has to go
// on from the answer's `source`, or its next base would be out of step with the file.
TEST_F(PageSave, TitleRuleAppliesToBookPages) {
  const std::string base = "---\ntitle: Old\n---\n# Old\n\nText.\n";
  open_book({{"plan", base}});
  const auto answer = result("page.save", {{"page", "plan"}, {"base", base}, {"source", "---\ntitle: Old\n---\n# New\n\nText.\n"}});
  EXPECT_EQ(str(answer.at("source")), "---\ntitle: New\n---\n# New\n\nText.\n");
}

TEST_F(PageSave, QuotedConversationsFollowTheirWords) {
  const std::string base = "# Plan\n\nThe first paragraph has moving words here.\n\nThe second paragraph.\n";
  open_book({{"plan", base}});
  const std::string first = block_with("plan", "first paragraph");
  const std::string second = block_with("plan", "second paragraph");
  // If both paragraphs had the same key, the checks below could not tell a moved conversation from
  // one that stayed.
  ASSERT_NE(first, second);
  {
    // The braces end the lock before `page.save` is called, since the save changes these same
    // comments in the store.
    auto store = server_.state->lock_store();
    // `moving words` leaves the first paragraph and turns up in the second, while `vanishing
    // quote` is nowhere in the new text. The two cover a conversation that follows and one that
    // has nothing to follow.
    for (const auto& [id, quote] : {std::pair{"c1", "moving words"}, std::pair{"c2", "vanishing quote"}}) {
      model::Comment thread;
      thread.id = id;
      thread.document_id = document_;
      model::Reference reference;
      reference.n = 1;
      reference.page = "plan";
      // The quote ends in an ellipsis that the page does not contain, so following it means
      // looking for the words without that mark.
      reference.anchor = model::AnchorBlock{.block = first, .quote = std::string(quote) + " \u2026"};
      reference.position = model::Position{.block = first, .line = 3, .text = std::nullopt};
      thread.refs.push_back(reference);
      store->comments.push_back(thread);
    }
  }
  const auto since = cursor();
  result("page.save", {{"page", "plan"},
                       {"base", base},
                       {"source", "# Plan\n\nThe first paragraph.\n\nThe second paragraph has moving words now.\n"}});
  // Looked up in the saved page instead of reusing `second`, so the test does not rely on the
  // edited paragraph keeping its key.
  const std::string moved_to = block_with("plan", "second paragraph");
  {
    auto store = server_.state->lock_store();
    // A reference into the store, valid only while `store` holds the lock.
    const auto& moved = std::get<model::AnchorBlock>(store->comments[0].refs[0].anchor);
    EXPECT_EQ(moved.block, moved_to);
    EXPECT_EQ(store->comments[0].refs[0].position->block, moved_to);
    EXPECT_EQ(store->comments[0].refs[0].position->line, 5u);
    // A quote that is not found leaves its conversation on the block it had.
    EXPECT_EQ(std::get<model::AnchorBlock>(store->comments[1].refs[0].anchor).block, first);
  }
  const auto updated = events_since(since, {"comment_updated"});
  // Only the conversation that moved is announced; `c2` did not change.
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_NE(updated[0].find(R"("id":"c1")"), std::string::npos);
}

// A page that shows a file from outside the book: that file is written, as sent, and
// the page's own file with its `file:` line stays as it is.
TEST_F(PageSave, ALinkedPageWritesTheFileItShows) {
  const auto outside = dir_ / "docs" / "design.md";
  write_text(outside, "---\ntitle: Old\n---\n# Old\n");
  open_book({{"linked", "---\nfile: ../docs/design.md\n---\n"}});
  // The base is the text of the file shown, not the page's own front matter with its `file:` line.
  const auto answer = result("page.save", {{"page", "linked"},
                                           {"base", "---\ntitle: Old\n---\n# Old\n"},
                                           {"source", "---\ntitle: Old\n---\n# New\n"}});
  // The heading changed but the title stays `Old`: the title rule that applies to pages of the
  // book is not applied to a linked file.
  EXPECT_EQ(str(answer.at("source")), "---\ntitle: Old\n---\n# New\n");
  EXPECT_EQ(read_text(outside), "---\ntitle: Old\n---\n# New\n");
  EXPECT_EQ(read_text(page_file("linked")), "---\nfile: ../docs/design.md\n---\n");
}

}  // namespace
}  // namespace zenip::server::document_saves::testing
