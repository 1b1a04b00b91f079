// `block.update`, `task.check` and `page.property` over POST /api/rpc, and the merged
// write they share: the agent's changes made meanwhile are kept, clashes are counted
// and announced, the agent's own edits are neither recorded nor announced.
#include <gtest/gtest.h>

#include "server/documents/own_writes.hpp"
#include "server/document_saves/page_edits.hpp"
#include "server/document_saves/saving.hpp"
#include "server/features.hpp"
#include "server/state/lookups.hpp"
#include "saving_fixture.hpp"

namespace zenip::server::document_saves::testing {
namespace {

// Adds two looks into the running server's own memory to the calls of SavingFixture, for what no
// answer over the wire shows: the table of own writes, and a document as the directly called
// functions take it.
class PageEdits : public SavingFixture {
 protected:
  // The table is keyed by `own_file_key(file)`, not by the plain path, so a lookup with the path
  // itself would not match. The lock is held until the answer is computed, since the server runs
  // in the same process and may change the table meanwhile.
  bool recorded_as_own(const stdfs::path& file) {
    std::lock_guard lock(server_.state->features().own_writes.lock);
    return server_.state->features().own_writes.entries.contains(own_file_key(file));
  }
  // The lookup's result is dereferenced unchecked, so `open_book` has to come first. Each call
  // returns a copy made at that moment.
  model::Document document() { return *find_document_copy(*server_.state, document_); }
};

const std::string fenced_page = "# Plan\n\nIntro.\n\n```text\ngraph TD\n  a --> b\n```\n\nOutro.\n";

// The source is sent without a line end after `a --> c`. The answer, the hash and the file all
// have it, which keeps the closing fence on a line of its own.
TEST_F(PageEdits, BlockUpdateWritesTheFencedBody) {
  open_book({{"plan", fenced_page}});
  const std::string block = block_with("plan", "a --> b");
  // Taken after `open_book`, so that events of opening the book are not counted with those of the
  // edit. The other tests take their cursor just before the call for the same reason.
  const auto since = cursor();
  const auto answer = result("block.update", {{"page", "plan"},
                                              {"block", block},
                                              {"base", "graph TD\n  a --> b\n"},
                                              {"source", "graph TD\n  a --> c"}});
  // Compared as text, so a member too many or in another order fails as well as a wrong value.
  EXPECT_EQ(json::to_compact(answer), json::to_compact(json::object{
                                          {"source", "graph TD\n  a --> c\n"},
                                          {"hash", text_hash("graph TD\n  a --> c\n")},
                                          {"conflicts", 0}}));
  EXPECT_EQ(read_text(page_file("plan")), "# Plan\n\nIntro.\n\n```text\ngraph TD\n  a --> c\n```\n\nOutro.\n");
  EXPECT_EQ(event_kinds_since(since), std::vector<std::string>{"page_edited"});
}

// The file is compared once, after the loop: a write by any one of the refused calls would show
// there.
TEST_F(PageEdits, BlockUpdateRefusals) {
  open_book({{"plan", fenced_page}});
  const std::string code = block_with("plan", "a --> b");
  const std::string intro = block_with("plan", "Intro.");
  struct Case {
    const char* name;
    json::object params;
    std::string message;
  };
  // The base is empty in every case and so does not match the block's text, yet the answer is the
  // refusal named here and not a clash. The first case needs `whole`: its source of blanks and a
  // line end would leave the block empty.
  const Case cases[] = {
      {"blank whole source", {{"page", "plan"}, {"block", code}, {"base", ""}, {"source", "  \n"}, {"whole", true}},
       "a window does not empty a block, remove it on its page"},
      {"no such page", {{"page", "nope"}, {"block", code}, {"base", ""}, {"source", "x"}},
       document_ + " has no page `nope`"},
      {"no such block", {{"page", "plan"}, {"block", "nope/9"}, {"base", ""}, {"source", "x"}},
       "page `plan` has no block `nope/9`"},
      {"not fenced", {{"page", "plan"}, {"block", intro}, {"base", ""}, {"source", "x"}},
       "block `" + intro + "` is not a fenced block at the start of its lines; edit it in the page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error("block.update", c.params), c.message);
  }
  EXPECT_EQ(read_text(page_file("plan")), fenced_page);
}

// The line ends follow the file, not the sender: `ONE\ntwo\n` comes in with plain line feeds, and
// the answer, its hash and the file hold `ONE\r\ntwo\r\n`.
TEST_F(PageEdits, BlockUpdateKeepsCrlfAndMergesTheAgentsLines) {
  const std::string crlf = "# Plan\r\n\r\n```text\r\none\r\ntwo\r\n```\r\n";
  open_book({{"plan", crlf}});
  // The key is used again after the file has been rewritten below. That works because the new text
  // has the same blocks in the same order, a heading and then the fence.
  const std::string block = block_with("plan", "one");
  const auto answer =
      result("block.update", {{"page", "plan"}, {"block", block}, {"base", "one\r\ntwo\r\n"}, {"source", "ONE\ntwo\n"}});
  EXPECT_EQ(str(answer.at("source")), "ONE\r\ntwo\r\n");
  EXPECT_EQ(str(answer.at("hash")), text_hash("ONE\r\ntwo\r\n"));
  EXPECT_EQ(read_text(page_file("plan")), "# Plan\r\n\r\n```text\r\nONE\r\ntwo\r\n```\r\n");

  // The agent changed the same line since the human read it: the human's line wins.
  write_text(page_file("plan"), "# Plan\n\n```text\nagent\ntwo\n```\n");
  const auto since = cursor();
  const auto clash =
      result("block.update", {{"page", "plan"}, {"block", block}, {"base", "one\ntwo\n"}, {"source", "human\ntwo\n"}});
  // Line by line: base `one`, file `agent`, sent `human` all differ, which makes one clash, while
  // `two` is the same on all sides and adds none.
  EXPECT_EQ(clash.at("conflicts").to_number<int>(), 1);
  EXPECT_EQ(read_text(page_file("plan")), "# Plan\n\n```text\nhuman\ntwo\n```\n");
  const auto events = events_since(since, {"edit_conflict"});
  ASSERT_EQ(events.size(), 1u);
  // Each side carries its line end. In the raw string `\n` is a backslash and an `n`, just as the
  // event's JSON spells it.
  EXPECT_NE(events[0].find(R"({"ours":"human\n","theirs":"agent\n"})"), std::string::npos) << events[0];
}

// The file changes between the block's read and the page's write: the clash of that
// second merge is counted and announced like the block's own.
TEST_F(PageEdits, ClashesOfTheSecondMergeCount) {
  // The text after the fence is the same on both sides, so the block's body is the only place that
  // can clash.
  const std::string page = "# Plan\n\n```text\nbody\n```\n\nlast line\n";
  open_book({{"plan", page}});
  const std::string block = block_with("plan", "body");
  // Called directly, because the function run between the two steps cannot be passed over the
  // wire. The first merge has no clash, as the base `body` is what the block holds; only the merge
  // with the rewritten file finds one.
  auto written = rewrite_page_block(*server_.state, document(), "plan", block, "body\n", "new body\n", false,
                                    [&](std::string_view) {
                                      write_text(page_file("plan"), "# Plan\n\n```text\nagent body\n```\n\nlast line\n");
                                    });
  // Exactly one: the clash is not counted a second time for the block. The assertion stops the
  // test before the list is indexed.
  ASSERT_EQ(written.conflicts.size(), 1u);
  EXPECT_EQ(written.conflicts[0].ours, "new body\n");
  EXPECT_EQ(written.conflicts[0].theirs, "agent body\n");
  EXPECT_EQ(read_text(page_file("plan")), "# Plan\n\n```text\nnew body\n```\n\nlast line\n");
}

// The capital `[X]` shows whether an edit rewrites items it was not asked to touch, and `Notes.`
// gives the agent a line to change away from the list.
const std::string task_page = "# Plan\n\n- [ ] first\n- [X] second\n- [ ] third\n\nNotes.\n";

TEST_F(PageEdits, TaskCheckTicksByKeyAndListsTheItemsOfAnUnknownKey) {
  open_book({{"plan", task_page}});
  // `auto` makes `items` an array of its own, which outlives the temporary answer it is read from.
  const auto items = result("page.get", {{"page", "plan"}}).at_pointer("/checklists/0/items").as_array();
  ASSERT_EQ(items.size(), 3u);
  const std::string first(items[0].at("key").as_string());
  const std::string second(items[1].at("key").as_string());
  const std::string third(items[2].at("key").as_string());

  // A known key stands before the unknown one, so the comparison with `task_page` below also shows
  // that a list with one wrong key ticks nothing at all.
  EXPECT_EQ(error("task.check", {{"page", "plan"}, {"keys", json::array{first, "plan/99"}}, {"done", true}}),
            "plan has no task item `plan/99`. Its task items are: " + first + ", " + second + ", " + third);
  // An empty list is an error, not an edit that changes nothing.
  EXPECT_EQ(error("task.check", {{"page", "plan"}, {"keys", json::array{}}, {"done", true}}),
            "name the task items to tick by their keys, `plan/3`");
  EXPECT_EQ(read_text(page_file("plan")), task_page);

  const auto since = cursor();
  // Without `author` the call counts as the agent's, and then neither the event nor the recorded
  // write expected below would be there.
  const auto answer = result("task.check", {{"page", "plan"}, {"keys", json::array{first, third}}, {"done", true}, {"author", "user"}});
  // The second item keeps its capital `[X]`: only the lines of the named items are rewritten.
  const std::string ticked = "# Plan\n\n- [x] first\n- [X] second\n- [x] third\n\nNotes.\n";
  EXPECT_EQ(read_text(page_file("plan")), ticked);
  EXPECT_EQ(str(answer.at("page")), "plan");
  EXPECT_EQ(str(answer.at("source")), ticked);
  EXPECT_EQ(str(answer.at("hash")), text_hash(ticked));
  EXPECT_TRUE(answer.as_object().contains("checklists"));
  EXPECT_EQ(event_kinds_since(since), std::vector<std::string>{"page_edited"});
  EXPECT_TRUE(recorded_as_own(page_file("plan")));
}

// The calls name no author. The file is written all the same; only the event and the entry among
// the own writes are left out.
TEST_F(PageEdits, AnAgentsTickIsNeitherRecordedNorAnnounced) {
  open_book({{"plan", task_page}});
  const auto since = cursor();
  // `plan/1` is the first task item of `task_page`, as the first line ticked below shows.
  const auto answer = result("task.check", {{"page", "plan"}, {"keys", json::array{"plan/1"}}, {"done", true}});
  EXPECT_EQ(read_text(page_file("plan")), "# Plan\n\n- [x] first\n- [X] second\n- [ ] third\n\nNotes.\n")
      << json::to_compact(answer);
  EXPECT_TRUE(event_kinds_since(since).empty());
  EXPECT_FALSE(recorded_as_own(page_file("plan")));
  // Already in the asked state: nothing written, the page answered all the same.
  const auto again = result("task.check", {{"page", "plan"}, {"keys", json::array{"plan/1"}}, {"done", true}});
  EXPECT_EQ(str(again.at("source")), read_text(page_file("plan")));
}

// Both the agent's and the human's method edits merge with what the file holds now:
// a text computed from an earlier read never overwrites a change made since.
TEST_F(PageEdits, MethodEditsMergeWithChangesMadeSinceTheRead) {
  open_book({{"plan", task_page}});
  // Stands for the text read earlier. It stays the base in every call below, although the file has
  // moved on by then.
  const std::string before = task_page;
  const std::string ticked = "# Plan\n\n- [x] first\n- [X] second\n- [ ] third\n\nNotes.\n";
  for (auto author : {model::Author::agent, model::Author::user}) {
    SCOPED_TRACE(author == model::Author::agent ? "agent" : "user");
    // Puts the file back for each author. Otherwise the second round would find the item already
    // ticked and prove nothing about the merge.
    write_text(page_file("plan"), "# Plan\n\n- [ ] first\n- [X] second\n- [ ] third\n\nNotes by the agent.\n");
    const auto since = cursor();
    // From `before` to `ticked` only the line `first` changes, and in the file only the notes
    // differ from `before`. As the two do not meet, both changes end up in the file.
    write_page_edit(*server_.state, document(), "plan", page_file("plan"), before, ticked, author);
    EXPECT_EQ(read_text(page_file("plan")), "# Plan\n\n- [x] first\n- [X] second\n- [ ] third\n\nNotes by the agent.\n");
    // One event for the user, the `page_edited`, and none for the agent.
    EXPECT_EQ(event_kinds_since(since).size(), author == model::Author::user ? 1u : 0u);
  }
  // A clash of the human's edit with the file is announced.
  write_text(page_file("plan"), "# Plan\n\n- [ ] first, reworded\n- [X] second\n- [ ] third\n\nNotes.\n");
  const auto since = cursor();
  write_page_edit(*server_.state, document(), "plan", page_file("plan"), before, ticked, model::Author::user);
  // The order counts: the edit is announced before its clash. The extra parentheses are needed
  // because the macro would take the comma inside the braces as the start of another argument.
  EXPECT_EQ(event_kinds_since(since), (std::vector<std::string>{"page_edited", "edit_conflict"}));
}

TEST_F(PageEdits, PagePropertyWritesTheFrontMatter) {
  const std::string page = "---\nstatus: draft\n---\n# Plan\n\nText.\n";
  open_book({{"plan", page}});
  struct Refusal {
    const char* name;
    std::string message;
  };
  // Names are trimmed and compared without regard to case, but quoted as typed: ` Title ` is
  // refused as `Title`, `ORDER` as `ORDER`. Three blanks trim to nothing and count as no name.
  const Refusal refusals[] = {
      {" Title ", "`Title` is written into the front matter by hand, it is no property"},
      {"ORDER", "`ORDER` is written into the front matter by hand, it is no property"},
      {"description", "`description` is written into the front matter by hand, it is no property"},
      {"   ", "a property needs a name"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error("page.property", {{"page", "plan"}, {"name", c.name}, {"value", "x"}}), c.message);
  }
  EXPECT_EQ(error("page.property", {{"page", "nope"}, {"name", "status"}, {"value", "x"}}),
            document_ + " has no page `nope`");

  const auto since = cursor();
  const auto answer = result("page.property", {{"page", "plan"}, {"name", "status"}, {"value", "done"}, {"author", "user"}});
  const std::string written = "---\nstatus: done\n---\n# Plan\n\nText.\n";
  EXPECT_EQ(read_text(page_file("plan")), written);
  EXPECT_EQ(str(answer.at("page")), "plan");
  EXPECT_EQ(str(answer.at("source")), written);
  EXPECT_EQ(str(answer.at("hash")), text_hash(written));
  EXPECT_NE(json::to_compact(answer.at("properties")).find("done"), std::string::npos) << json::to_compact(answer);
  EXPECT_EQ(event_kinds_since(since), std::vector<std::string>{"page_edited"});
  EXPECT_TRUE(recorded_as_own(page_file("plan")));

  // The agent's change: written, not announced; removing what is not there writes nothing.
  const auto agent_since = cursor();
  // A new property goes after the existing ones, and a list is written on one line as `[a, b]`.
  result("page.property", {{"page", "plan"}, {"name", "tags"}, {"value", json::array{"a", "b"}}});
  EXPECT_EQ(read_text(page_file("plan")), "---\nstatus: done\ntags: [a, b]\n---\n# Plan\n\nText.\n");
  // A call without `value` asks for removal. `owner` is not in the front matter, so the file keeps
  // its text.
  result("page.property", {{"page", "plan"}, {"name", "owner"}});
  EXPECT_EQ(read_text(page_file("plan")), "---\nstatus: done\ntags: [a, b]\n---\n# Plan\n\nText.\n");
  // One cursor covers both of the agent's calls, the one that wrote and the one that did not.
  EXPECT_TRUE(event_kinds_since(agent_since).empty());
}

// A property that files pages into folders moves the page, and the answer names it by
// its new key.
TEST_F(PageEdits, APropertyThatFilesThePageMovesIt) {
  stdfs::create_directories(book() / "done");
  // The rule is in place before `open_book`. It maps the value `done` to the folder `done`, so
  // setting `status` from `open` to `done` turns `plan` into `done/plan`.
  write_text(book() / "zenip.toml", "[[properties]]\nname = \"status\"\nfile_into = { done = \"done\" }\n");
  open_book({{"plan", "---\nstatus: open\n---\n# Plan\n"}});
  const auto answer = result("page.property", {{"page", "plan"}, {"name", "status"}, {"value", "done"}, {"author", "user"}});
  EXPECT_EQ(str(answer.at("page")), "done/plan");
  EXPECT_TRUE(stdfs::exists(book() / "done" / "plan.md"));
  EXPECT_FALSE(stdfs::exists(page_file("plan")));
}

}  // namespace
}  // namespace zenip::server::document_saves::testing
