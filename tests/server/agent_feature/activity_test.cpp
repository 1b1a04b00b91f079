// What agents say they work on: reports replace the caller's unbound one; clearings.
#include <gtest/gtest.h>

#include "server/agent_feature/roster_fixture.hpp"
#include "server/sessions/activity.hpp"

namespace zenip::server::testing {
namespace {

class Activity : public RosterFixture {
 protected:
  // Calls the method on the state directly, without a socket. Leaving out both document and note
  // asks to clear. A target of nullopt names no session, so the method has to find the sessions
  // itself.
  json::value report(std::optional<std::string> document, std::optional<std::string> note,
                     model::AgentIdentity agent = pane("w1:p7"), std::optional<std::string> target = "work",
                     std::optional<std::string> as = std::nullopt) {
    model::ActivityParams params;
    params.target = std::move(target);
    params.document = std::move(document);
    params.note = std::move(note);
    params.agent = std::move(agent);
    params.as = std::move(as);
    return record::to_value(session_activity(*driver.state, params));
  }
};

// A report replaces an earlier one only from the same agent. Another pane is another agent, and so
// is the same pane speaking as `explore`, so the last two reports are added: 1 + 1 + 1 = 3.
TEST_F(Activity, AReportReplacesTheCallersUnboundOne) {
  attach("w1:p7");
  report("d1", "reading the intro");
  advance_clock(5);
  report("d1", "writing the summary");
  auto activities = session().activities;
  ASSERT_EQ(activities.size(), 1u);
  EXPECT_EQ(activities[0].note, "writing the summary");
  EXPECT_EQ(activities[0].collaborator, "agent");
  report("d1", "another terminal", pane("w2:p2"));
  report("d1", "as a subagent", pane("w1:p7"), "work", "explore");
  EXPECT_EQ(session().activities.size(), 3u);
}

// An activity with a comment is bound to it. A plain report leaves it in place and is added beside
// it, which gives 2; a clearing takes both away.
TEST_F(Activity, BoundActivitiesStayUntilCleared) {
  attach("w1:p7");
  // The bound activity is put straight into the store, since `report` has no way to name a
  // comment. It carries the same pane as the caller, or its staying would prove nothing.
  commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
    model::Activity bound;
    bound.document_id = "d1";
    bound.comment = "c1";
    bound.note = "answering";
    bound.agent = pane("w1:p7");
    bound.collaborator = "agent";
    session_in_store(store, "s1")->activities.push_back(bound);
  });
  report("d1", "new");
  EXPECT_EQ(session().activities.size(), 2u);
  report(std::nullopt, std::nullopt, pane("w1:p7"), std::nullopt);
  EXPECT_TRUE(session().activities.empty());
}

// The answer is then a bare `kept`, with no session in it.
TEST_F(Activity, ClearingWithNothingToChangeKeeps) {
  // Two live sessions and no activity of this agent anywhere.
  EXPECT_EQ(report(std::nullopt, std::nullopt, pane("w1:p7"), std::nullopt), json::parse(R"({"kept":true})"));
}

// A document without a note, or a note without a document, is refused rather than taken as half a
// report or as a clearing.
TEST_F(Activity, DocumentAndNoteComeTogether) {
  EXPECT_EQ(failure([&] { report("d1", std::nullopt); }),
            "invalid_params: name the document and say what you work on, or neither to clear it");
  // The targets are found first: an unknown document is told before the pairing.
  EXPECT_EQ(failure([&] { report("d9", std::nullopt, pane("w1:p7"), std::nullopt); }),
            "not_found: unknown document `d9`");
  // A session that is named is looked up first as well, so its name is reported and not the
  // missing document.
  EXPECT_EQ(failure([&] { report(std::nullopt, "x", pane("w1:p7"), "nope"); }), "not_found: unknown session `nope`");
  // None of the refused calls may leave an activity behind.
  EXPECT_TRUE(session().activities.empty());
}

}  // namespace
}  // namespace zenip::server::testing
