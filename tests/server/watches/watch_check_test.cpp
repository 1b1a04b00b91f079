// The watch check: who changed a watched place, the owner's own edits kept silent,
// once-watches, removed targets, property changes and the cut diff.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "server/agent_feature/agent_page_writes.hpp"
#include "server/features.hpp"
#include "server/state/events.hpp"
#include "server/watches/watch_fixture.hpp"
#include "server/watches/watch_targets.hpp"

namespace zenip::server::testing {
namespace {

// Drives the watch check through the fixture: add() sets a watch that remembers its target's
// content, a helper changes a file as the human, an agent or nobody, and check() returns what
// fired. A check compares the target with the remembered content and then remembers the new one,
// so the order of edits and checks decides which diff is told. The last two tests call the
// snapshot and text functions directly. This text differs from plan_text in its first step alone.
const std::string edited_plan =
    "---\nStatus: draft\n---\n# Plan\n\nIntro paragraph.\n\n## Steps\n\nFirst step, revised.\n\nSecond step.\n";

TEST_F(WatchFixture, TheHumansEditFiresWithTheDiff) {
  add(target("plan", "steps/1"));
  EXPECT_TRUE(check().empty());  // nothing changed yet
  human_writes("plan.md", edited_plan);
  auto fired = check();
  ASSERT_EQ(fired.size(), 1u);
  // The two closing flags are false because the watch goes on and its target still exists.
  EXPECT_EQ(fired[0], (model::WatchFired{"w1", "a", "d1", "block steps/1 of page plan", "the human",
                                         "-First step.\n+First step, revised.\n", false, false}));
  // Firing also moves the remembered content forward; without that the next check would tell the
  // same change again.
  EXPECT_EQ(watches()[0].fired, 1u);
  EXPECT_EQ(watches()[0].content, "First step, revised.");
  EXPECT_TRUE(check().empty());  // the change is told once
}

// `events.wait` (and `zenip wait --session s1 --document d1`) finds the fired watch by
// its session and its document.
TEST_F(WatchFixture, TheEventNamesItsSessionAndDocument) {
  add(target("plan", "steps/1"));
  human_writes("plan.md", edited_plan);
  const auto before = events_since(*driver.state, 0, {});
  // Taken after the edit and before the check, so the query below returns just what the check
  // adds. An empty log gives 0.
  const std::uint64_t since = before.empty() ? 0 : before.back().seq;
  check_watches(*driver.state, "d1");
  // All three filters must match at once, so an event without its session or document would leave
  // the list empty.
  const auto fired = events_since(*driver.state, since, {.kinds = {"watch_fired"}, .session = "s1", .document = "d1"});
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].session_id, "s1");
  EXPECT_EQ(fired[0].document_id, "d1");
  EXPECT_EQ(std::get<model::WatchFired>(fired[0].payload).document, "d1");
}

TEST_F(WatchFixture, TheOwnersOwnEditOnlyUpdatesTheContent) {
  add(target("plan", "steps/1"));
  agent_writes("a", "plan.md", edited_plan);
  EXPECT_TRUE(check().empty());
  EXPECT_EQ(watches()[0].content, "First step, revised.");
  EXPECT_EQ(watches()[0].fired, 0u);
  // The next edit, by the human, is told against what the owner wrote.
  human_writes("plan.md", plan_text);
  auto fired = check();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].by, "the human");
  EXPECT_EQ(fired[0].diff, "-First step, revised.\n+First step.\n");
}

TEST_F(WatchFixture, APageAnAgentChangedThroughTheServerIsItsWrite) {
  add(target("plan", "steps/1"));  // a's watch
  // write() alone leaves a change without an author; the note after it gives one. Pane w1:p1
  // belongs to a, the watch's owner, and w1:p2 to b.
  write("plan.md", edited_plan);
  note_agent_page_write(*driver.state, "d1", "plan", pane("w1:p1"));
  EXPECT_TRUE(check().empty()) << "the owner's own change stays silent";
  write("plan.md", plan_text);
  note_agent_page_write(*driver.state, book().string(), "plan", pane("w1:p2"));  // the document by its path
  auto fired = check();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].by, "b");
  // Nothing to note, and nothing fails: an unknown document, page or caller.
  note_agent_page_write(*driver.state, "d9", "plan", pane("w1:p2"));
  note_agent_page_write(*driver.state, "d1", "nope", pane("w1:p2"));
  note_agent_page_write(*driver.state, "d1", "plan", pane("w7:p7"));
}

TEST_F(WatchFixture, WhoMadeTheChange) {
  add(target("plan", "steps/1"));
  struct Case {
    std::string name;
    std::function<void()> edit;
    std::optional<std::string> by;
  };
  // The counter gives each case a step text of its own, from "Step 1." to "Step 4.", so that each
  // edit really changes the watched block.
  int n = 0;
  auto text = [&] { return "---\nStatus: draft\n---\n# Plan\n\nIntro paragraph.\n\n## Steps\n\nStep " +
                           std::to_string(++n) + ".\n"; };
  // An agent of another session is not named: the change fires with no author, just as when nobody
  // is known. The owner a is missing from the table because its edit would not fire.
  const std::vector<Case> cases{
      {"another agent of the session", [&] { agent_writes("b", "plan.md", text()); }, "b"},
      {"an agent of another session", [&] { agent_writes("x", "plan.md", text(), "s2"); }, std::nullopt},
      {"nobody known", [&] { write("plan.md", text()); }, std::nullopt},
      {"the human after an agent, same bytes", [&] {
         // The text is made once and written twice. The bytes alone cannot tell the two writers
         // apart, so the later write has to win.
         auto t = text();
         agent_writes("b", "plan.md", t);
         human_writes("plan.md", t);
       }, "the human"},
  };
  // The cases share one watch. The check after each edit takes over the new content, so the next
  // case is measured against it and fires once.
  for (const auto& c : cases) {
    c.edit();
    auto fired = check();
    ASSERT_EQ(fired.size(), 1u) << c.name;
    EXPECT_EQ(fired[0].by, c.by) << c.name;
  }
}

TEST_F(WatchFixture, AWriteOlderThanTenMinutesTellsNobody) {
  add(target("plan", "steps/1"));
  human_writes("plan.md", edited_plan);
  // 601 seconds is one more than the ten minutes a write is remembered.
  driver.state->features().recent_writes.age(std::chrono::seconds(601));
  rehash_watched_file(*driver.state, book() / "docs/guide.md", std::nullopt);  // a later write drops the old one
  auto fired = check();
  // The change itself is still told; the age of the write costs only the name.
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_FALSE(fired[0].by);
  // What is left is the entry for the guide, written just now.
  EXPECT_EQ(driver.state->features().recent_writes.copy().size(), 1u);
}

TEST_F(WatchFixture, AOnceWatchFiresOnceAndEnds) {
  auto params = target("plan", "steps/1");
  params.once = true;
  add(params);
  agent_writes("a", "plan.md", edited_plan);  // its owner's: it stays
  EXPECT_TRUE(check().empty());
  // The owner's silent edit does not use up the single firing.
  ASSERT_EQ(watches().size(), 1u);
  human_writes("plan.md", plan_text);
  auto fired = check();
  ASSERT_EQ(fired.size(), 1u);
  // Ended without removed is what tells a used-up watch from one whose target is gone. The diff is
  // still given.
  EXPECT_TRUE(fired[0].ended);
  EXPECT_FALSE(fired[0].removed);
  EXPECT_FALSE(fired[0].diff.empty());
  EXPECT_TRUE(watches().empty());
  // The block changes once more, but no watch is left to compare it.
  human_writes("plan.md", edited_plan);
  EXPECT_TRUE(check().empty());
}

TEST_F(WatchFixture, ADeletedBlockFiresRemovedAndEnds) {
  add(target("plan", "steps/2"));
  // The text lacks "Second step.", so steps/2 names no block any more.
  agent_writes("a", "plan.md", "---\nStatus: draft\n---\n# Plan\n\nIntro paragraph.\n\n## Steps\n\nFirst step.\n");
  auto fired = check();  // also the owner's own removal is told
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_TRUE(fired[0].removed);
  EXPECT_TRUE(fired[0].ended);
  // With the target gone there is no new content to compare, so the diff stays empty.
  EXPECT_TRUE(fired[0].diff.empty());
  EXPECT_EQ(fired[0].by, "a");
  EXPECT_TRUE(watches().empty());
}

TEST_F(WatchFixture, ADeletedPageFiresOnTheNextCheck) {
  add(target("plan"));
  // The file is deleted directly and not through a writing helper, so the check has to notice by
  // itself that the page is missing.
  std::filesystem::remove(book() / "plan.md");
  auto fired = check();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_TRUE(fired[0].removed);
  EXPECT_EQ(fired[0].what, "page plan");
}

TEST_F(WatchFixture, APropertyGoingFromUnsetToSet) {
  auto params = target("plan");
  params.property = "Owner";
  add(params);
  human_writes("plan.md", "---\nStatus: draft\nOwner: alex\n---\n# Plan\n\nIntro paragraph.\n");
  auto fired = check();
  ASSERT_EQ(fired.size(), 1u);
  // A set value stands in quotes and "not set" does not, so a property holding the text "not set"
  // would still read differently.
  EXPECT_EQ(fired[0].diff, "Owner: not set -> \"alex\"");
  EXPECT_EQ(fired[0].what, "property Owner of page plan");
  // The whole front matter goes. The page is still there, so losing the property is told as a
  // change with a diff and does not count as a removed target.
  human_writes("plan.md", "# Plan\n");
  fired = check();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].diff, "Owner: \"alex\" -> not set");
}

TEST_F(WatchFixture, ANodeWatchFollowsItsLinesAndEdges) {
  // A node is found through its diagram file, so the watch has no page.
  auto params = target(std::nullopt);
  params.diagram = "diagrams/model.mmd";
  params.node = "C";
  add(params);
  human_writes("diagrams/model.mmd", "flowchart TD\n  A[Start] --> B[Finish]\n  X[Other]\n  B --> C[Done]\n");
  EXPECT_TRUE(check().empty());  // moved, but its lines are the same
  human_writes("diagrams/model.mmd", "flowchart TD\n  A[Start] --> B[Finish]\n  B --> C[Shipped]\n");
  auto fired = check();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].what, "node C of diagram diagrams/model.mmd");
  // The changed line is both the node's label and its edge, yet it shows once on each side. The
  // two spaces after the sign are the indent of the source.
  EXPECT_EQ(fired[0].diff, "-  B --> C[Done]\n+  B --> C[Shipped]\n");
}

// A check compares only the watches of pages that changed since the last check; a
// watch set since then is compared whatever its page did meanwhile.
TEST_F(WatchFixture, AWatchSetSinceTheLastCheckIsComparedEvenOnAPageBackAsItWas) {
  add(target("plan", "steps/1"));
  add(target("docs/guide"));
  EXPECT_TRUE(check().empty());
  human_writes("plan.md", edited_plan);
  auto watch = target("plan", "steps/1");
  // No check runs between this and the next edit. Comparing pages with the last check would show
  // no change, although w3 remembers the edited step. w1 still holds the first text, which is
  // back, so it stays silent.
  add(watch);  // records the edited step
  human_writes("plan.md", plan_text);  // the page back as the last check saw it
  auto fired = check();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].watch, "w3");
  EXPECT_EQ(fired[0].diff, "-First step, revised.\n+First step.\n");
  // Another page's change fires only its own watch.
  human_writes("docs/guide.md", "# Guide\n\nSee the new flow.\n");
  fired = check();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].watch, "w2");
  EXPECT_TRUE(check().empty());
}

TEST(WatchTargets, NodeLinesAndEdgesOnceInOrder) {
  model::DiagramOutline outline;
  model::OutlineNode node;
  node.key = "n";
  node.label = "Node";
  node.start_line = 3;
  node.end_line = 4;
  outline.nodes.push_back(node);
  for (auto [from, to, line] : {std::tuple{"n", "m", 4u}, std::tuple{"k", "n", 9u}, std::tuple{"k", "m", 5u}}) {
    model::OutlineEdge edge;
    edge.from = from;
    edge.to = to;
    edge.line = line;
    outline.edges.push_back(edge);
  }
  std::string source;
  // The lines end in carriage return and line feed, and the snapshot must hold neither the
  // carriage returns nor a final line break.
  for (int i = 1; i <= 10; ++i) source += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(node_snapshot(outline, source, "n"), "line 3\nline 4\nline 9");
  // The label finds the node as well as its key does.
  EXPECT_EQ(node_snapshot(outline, source, "Node"), "line 3\nline 4\nline 9");
  // An unknown node gives no value, which differs from an empty snapshot.
  EXPECT_FALSE(node_snapshot(outline, source, "zz"));
}

// A watch with only these target fields set.
model::Watch target_of(std::optional<std::string> page, std::optional<std::string> block = {},
                       std::optional<std::string> property = {}, std::optional<std::string> diagram = {},
                       std::optional<std::string> node = {}) {
  model::Watch watch;
  watch.page = std::move(page);
  watch.block = std::move(block);
  watch.property = std::move(property);
  watch.diagram = std::move(diagram);
  watch.node = std::move(node);
  return watch;
}

TEST(WatchTargets, ChangeTexts) {
  std::string before, after;
  // 45 added lines are more than a diff shows: 30 are printed and the remaining 15 are counted in
  // the last line.
  for (int i = 1; i <= 45; ++i) after += "line " + std::to_string(i) + "\n";
  model::Watch page = target_of("plan");
  std::string diff = watch_change_text(page, before, after);
  EXPECT_TRUE(diff.starts_with("+line 1\n"));
  EXPECT_TRUE(diff.ends_with("+line 30\n... 15 more lines")) << diff;
  // One unchanged line is kept on each side of a change, so b and d appear while a and e do not.
  EXPECT_EQ(watch_change_text(page, "a\nb\nc\nd\ne", "a\nb\nC\nd\ne"), " b\n-c\n+C\n d\n");
  // A line break at the end of the text is no change.
  EXPECT_EQ(watch_change_text(page, "same", "same\n"), "");
  model::Watch property = target_of("plan", {}, "Tags");
  // A list is joined into one text, "[a, b]", before it is compared, and a missing snapshot reads
  // "not set".
  EXPECT_EQ(watch_change_text(property, std::nullopt, property_snapshot(std::vector<std::string>{"a", "b"})),
            "Tags: not set -> \"[a, b]\"");
  struct Case {
    model::Watch watch;
    std::string text;
  };
  // The narrowest field set decides the wording: block, property or node before page. The last row
  // has no field set and still gives a text, with the page name left empty.
  const std::vector<Case> cases{
      {target_of("p", "s/1"), "block s/1 of page p"},
      {target_of("p", {}, "Status"), "property Status of page p"},
      {target_of({}, {}, {}, {}, "A"), "node A"},
      {target_of("p"), "page p"},
      {target_of({}, {}, {}, "m.mmd", "A"), "node A of diagram m.mmd"},
      {target_of({}), "page "},
  };
  for (const auto& c : cases) EXPECT_EQ(watch_target_text(c.watch), c.text);
  // The bounds 0 and 2 take the first two lines, joined without a line break at the end.
  EXPECT_EQ(block_snapshot("a\nb\nc\n", 0, 2), "a\nb");
}

}  // namespace
}  // namespace zenip::server::testing
