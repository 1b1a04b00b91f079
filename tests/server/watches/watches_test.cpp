// Adding, listing and removing watches: what each target records, the refusals in
// their order, diagram files only inside the book, owners and the hint, pruning.
#include <gtest/gtest.h>

#include <functional>

#include "server/watches/watch_fixture.hpp"

namespace zenip::server::testing {
namespace {

// target() fills in document d1 and the pane of agent a as caller, so the watches here belong to
// a. Their ids count up across the session whatever kind of target they have.
TEST_F(WatchFixture, EachTargetRecordsItsContent) {
  auto block = add(target("plan", "steps/1"));
  EXPECT_EQ(block.session, "s1");
  EXPECT_EQ(block.watch.id, "w1");
  EXPECT_EQ(block.watch.owner, "a");
  EXPECT_EQ(block.watch.content, "First step.");
  EXPECT_FALSE(block.hint);

  auto page = add(target("plan"));
  // A page watch records the whole file as it stands on disk, the "Status: draft" header between
  // the dashes included.
  EXPECT_EQ(page.watch.content, plan_text);

  // A property watch takes its value from that header. add() receives a copy of the params, so the
  // same object can be changed and used again for the next watch.
  auto property = target("plan");
  property.property = "Status";
  EXPECT_EQ(add(property).watch.content, "draft");
  property.property = "Owner";  // not set: accepted, without content
  auto unset = add(property);
  EXPECT_FALSE(unset.watch.content);

  auto node = target(std::nullopt);
  // The recorded content is each line of the diagram that mentions the node: B stands in both
  // arrow lines, while the "flowchart TD" line and X[Other] are left out.
  node.diagram = "diagrams/model.mmd";
  node.node = "Finish";  // by its label: the node B
  EXPECT_EQ(add(node).watch.content, "  A[Start] --> B[Finish]\n  B --> C[Done]");

  // Five adds succeeded: block, page, Status, Owner and node. The one without content still took
  // an id, so the node's watch at index 4 is w5.
  EXPECT_EQ(watches().size(), 5u);
  EXPECT_EQ(watches()[4].id, "w5");
  EXPECT_NE(driver.file_text()->find("\"w5\""), std::string::npos);  // stored
}

TEST_F(WatchFixture, ADiagramNamedByFileNameIsFoundBesideAPage) {
  auto node = target(std::nullopt);
  // No flow.mmd lies at the root of the book; it is in docs, next to guide.md. The watch records
  // the path within the book, not the short name the caller gave.
  node.diagram = "flow.mmd";
  node.node = "P";
  auto added = add(node);
  EXPECT_EQ(added.watch.diagram, "docs/flow.mmd");
  EXPECT_EQ(added.watch.content, "  P --> Q");
}

TEST_F(WatchFixture, RefusalsInTheirOrder) {
  // The file outside the book exists and does hold a node S, so the three refusals below that aim
  // at it come from where it lies, not from a missing file or node.
  std::filesystem::create_directories(driver.home() / "elsewhere");
  std::ofstream(driver.home() / "elsewhere" / "secret.mmd") << "flowchart TD\n  S[Secret]\n";
  // The link's own path is inside the book and only its target is outside, so a check of the path
  // text alone would let it through.
  std::filesystem::create_symlink(driver.home() / "elsewhere" / "secret.mmd", book() / "linked.mmd");
  struct Case {
    std::string name;
    std::function<void(model::WatchAddParams&)> set;
    std::string message;
  };
  const std::string outside = (driver.home() / "elsewhere" / "secret.mmd").string();
  // Each case changes a valid watch of page plan, so a case about a diagram file has to clear the
  // page first. Some cases break two rules to pin which is told first: a node with a block but no
  // diagram is refused for the diagram, and only once a diagram is given for mixing node and
  // block.
  const std::vector<Case> cases{
      {"unknown document", [](auto& p) { p.document = "d9"; }, "unknown document `d9`"},
      {"node without diagram", [](auto& p) { p.node = "A"; p.block = "plan/1"; },
       "name the diagram of the node with --diagram, its file or with --page its id"},
      {"node and block", [](auto& p) { p.node = "A"; p.diagram = "x.mmd"; p.block = "plan/1"; },
       "watch a node, a block or a property, one at a time"},
      {"diagram without node", [](auto& p) { p.diagram = "x.mmd"; }, "name the node of the diagram to watch with --node"},
      {"no page", [](auto& p) { p.page.reset(); p.block = "plan/1"; }, "name the page to watch with --page"},
      {"block and property", [](auto& p) { p.block = "plan/1"; p.property = "Status"; },
       "watch a block or a property, not both; start two watches"},
      {"unknown page", [](auto& p) { p.page = "nowhere"; }, "d1 has no page `nowhere`"},
      {"missing block", [](auto& p) { p.block = "plan/9"; },
       "page plan has no block `plan/9`; `zenip page show d1 plan` lists its blocks"},
      {"absolute path outside the book", [&](auto& p) { p.page.reset(); p.diagram = outside; p.node = "S"; },
       "d1 has no diagram file `" + outside + "`; name it by its path in the book, or by its id with --page"},
      {"climbing out", [](auto& p) { p.page.reset(); p.diagram = "../elsewhere/secret.mmd"; p.node = "S"; },
       "d1 has no diagram file `../elsewhere/secret.mmd`; name it by its path in the book, or by its id with --page"},
      {"a link out", [](auto& p) { p.page.reset(); p.diagram = "linked.mmd"; p.node = "S"; },
       "d1 has no diagram file `linked.mmd`; name it by its path in the book, or by its id with --page"},
      {"page shows no such diagram", [](auto& p) { p.diagram = "model"; p.node = "A"; },
       "page plan shows no diagram `model`; `zenip page show d1 plan` lists its diagrams"},
      {"no such node", [](auto& p) { p.page.reset(); p.diagram = "diagrams/model.mmd"; p.node = "Zed"; },
       "the diagram has no node `Zed`"},
  };
  for (const auto& c : cases) {
    auto params = target("plan");
    c.set(params);
    EXPECT_EQ(failure([&] { add(params); }), c.message) << c.name;
  }
  // A refused add must leave nothing behind in the session.
  EXPECT_TRUE(watches().empty());
  // This goes last because it takes d1 out of its session for the rest of the test, and the cases
  // above need that session to reach their own refusals.
  commit_state_events(*driver.state, [](Store& store, ChangeList&) { store.documents[0].session_id.reset(); });
  EXPECT_EQ(failure([&] { add(target("plan")); }), "d1 belongs to no session");
}

TEST_F(WatchFixture, AProcessThatIsNoAgentGetsTheHintAndItsOwnList) {
  auto params = target("plan");
  // SetUp joins only w1:p1 and w1:p2, so this pane matches no agent: the watch is accepted without
  // an owner, and the answer carries the hint.
  params.caller = pane("w7:p7");
  auto added = add(params);
  EXPECT_FALSE(added.watch.owner);
  EXPECT_EQ(added.hint,
            "you are no agent of session s1; `zenip wait --session s1 --kind watch_fired` reports the changes");
  add(target("plan", "plan/1"));  // a's

  model::WatchListParams list;
  list.session = "work";
  list.caller = pane("w7:p7");
  auto theirs = handle_watch_list(*driver.state, list);
  // The listing answers with the session's name, while adding a watch answers with its id s1.
  EXPECT_EQ(theirs.session, "work");
  ASSERT_EQ(theirs.watches.size(), 1u);
  EXPECT_EQ(theirs.watches[0].id, "w1");
  list.caller = pane("w1:p1");
  list.session.reset();  // found through the caller
  ASSERT_EQ(handle_watch_list(*driver.state, list).watches.size(), 1u);
  EXPECT_EQ(handle_watch_list(*driver.state, list).watches[0].id, "w2");
  // With all set the owner no longer matters, so both the ownerless w1 and a's w2 are listed.
  list.all = true;
  EXPECT_EQ(handle_watch_list(*driver.state, list).watches.size(), 2u);
}

TEST_F(WatchFixture, AnyCallerRemovesAnyWatch) {
  add(target("plan"));
  // The call takes only the watch's id and no caller, so it has nobody to compare with the owner.
  // It returns the removed watch, which is how the owner can still be read here.
  EXPECT_EQ(handle_watch_remove(*driver.state, "w1").removed.owner, "a");
  EXPECT_TRUE(watches().empty());
  EXPECT_EQ(failure([&] { handle_watch_remove(*driver.state, "w99"); }),
            "no watch `w99`; `zenip watch list` shows yours");
}

TEST_F(WatchFixture, WatchesOfAnAgentThatLeftGoWithTheNextListing) {
  auto params = target("plan");
  params.caller = pane("w1:p2");
  add(params);
  add(target("plan", "plan/1"));
  // Setting left_at straight in the store marks b as gone without touching its watch, which leaves
  // the pruning to the listing below.
  commit_state_events(*driver.state, [](Store& store, ChangeList&) {
    for (auto& c : session_in_store(store, "s1")->collaborators) {
      if (c.name == "b") c.left_at = server_now();
    }
  });
  // Empties the received events, so that those counted at the end come from the listing alone.
  driver.received();
  model::WatchListParams list;
  list.session = "work";
  // Without all, b's watch would be hidden for its owner anyway; with it, its absence shows that
  // it was really dropped.
  list.all = true;
  auto listed = handle_watch_list(*driver.state, list);
  ASSERT_EQ(listed.watches.size(), 1u);
  EXPECT_EQ(listed.watches[0].owner, "a");
  auto events = driver.received();
  // Listing is not a pure read: dropping b's watch is committed and told to clients as one
  // session_updated.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(kind_of(events[0].payload), "session_updated");
}

TEST(WatchSelections, DepartedAndListed) {
  model::Watch mine, free, gone;
  mine.id = "w1";
  mine.owner = "a";
  free.id = "w2";
  gone.id = "w3";
  gone.owner = "z";
  std::vector<model::Watch> all{mine, free, gone};
  // A watch stays when it has no owner or when its owner is among the names given. With no names
  // only the ownerless w2 stays; with "a" w1 stays too, and z's w3 goes both times.
  EXPECT_EQ(drop_departed_watches(all, {}), (std::vector<model::Watch>{free}));
  EXPECT_EQ(drop_departed_watches(all, {"a"}), (std::vector<model::Watch>{mine, free}));
  // Without all, a caller with no name gets the ownerless watches only, and a named one gets its
  // own only, so w2 is not shown to a.
  EXPECT_EQ(listed_watches(all, false, std::nullopt), (std::vector<model::Watch>{free}));
  EXPECT_EQ(listed_watches(all, false, "a"), (std::vector<model::Watch>{mine}));
  EXPECT_EQ(listed_watches(all, true, "a").size(), 3u);
}

}  // namespace
}  // namespace zenip::server::testing
