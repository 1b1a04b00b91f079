// Permission requests in the state: filing, deciding, withdrawing, settling, and the
// expiry step, on a real server state in a temporary home.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "integrations/tool_summary.hpp"
#include "server/features.hpp"
#include "server/permissions/expiry.hpp"
#include "server/permissions/requests.hpp"
#include "server/state/clock.hpp"
#include "server/state/events.hpp"
#include "server/state/state_driver.hpp"
#include "support/scoped.hpp"

namespace zenip::server::permissions {
namespace {

using testing::StateDriver;

// An empty pane leaves the agent's pane unset, so such a collaborator cannot be found by a
// caller's pane. The fixture uses this for the subagent, which is reached by its `subagent_id`
// instead.
model::Collaborator agent(std::string name, std::string pane, model::Role role = model::Role::lead,
                          std::optional<std::string> parent = std::nullopt) {
  model::Collaborator collaborator;
  collaborator.name = std::move(name);
  collaborator.role = role;
  collaborator.parent = std::move(parent);
  if (!pane.empty()) collaborator.agent.pane = std::move(pane);
  collaborator.color = "#CA8A04";
  return collaborator;
}

model::AgentIdentity from_pane(std::string pane) {
  model::AgentIdentity identity;
  identity.pane = std::move(pane);
  return identity;
}

// Runs the parameters through `prepare_ask`, so the tests file what a real ask would become. The
// three option ids are the answers the deciding tests choose from, and their order is the order
// the error texts list them in. The options stay the same whatever `command` is.
PreparedAsk bash_ask(std::string pane, std::optional<std::string> key = std::nullopt,
                     std::string command = "npm test") {
  model::PermissionAskParams params;
  params.caller = from_pane(std::move(pane));
  params.key = std::move(key);
  params.tool = "Bash";
  params.input = json::object{{"command", command}};
  params.options = {{"once", "Allow once", model::Behavior::allow, std::nullopt, std::nullopt},
                    {"always-0", "Always allow Bash(npm test:*) in this project", model::Behavior::allow,
                     "Bash(npm test:*)", "in this project"},
                    {"deny", "Deny", model::Behavior::deny, std::nullopt, std::nullopt}};
  return prepare_ask(std::move(params));
}

// One session, `s1`, with two agents in panes of their own and a subagent under the first. Tests
// name a caller by its pane, and their first request becomes `p1`. Each test gets a fresh state
// and a clock that moves only by `advance_clock`.
class PermissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_clock_override("2026-12-17T09:00:00Z");
    auto store = driver.state->lock_store();
    model::Session session;
    session.id = "s1";
    session.name = "work";
    // The order matters: the lines below and the tests reach the lead as index 0 and its subagent
    // as index 1.
    session.collaborators = {agent("lead", "w1:p7"), agent("explore", "", model::Role::subagent, "lead"),
                             agent("other", "w1:p8")};
    session.collaborators[1].subagent_id = "sub-1";
    session.collaborators[0].thread = "c1";
    // The session goes in as a copy, so every edit to it has to come before this line.
    store->sessions.push_back(session);
    model::Comment thread;
    thread.id = "c1";
    thread.session_id = "s1";
    store->comments.push_back(thread);
  }
  // The override outlives the fixture, so it is lifted here before another test reads the clock.
  void TearDown() override { set_clock_override(std::nullopt); }

  // Throws when nothing was filed, which ends the test at once. The returned value counts as a
  // watcher while it lives: a test that keeps it has a watched request, and one that drops the
  // result leaves the request unwatched from the end of that statement.
  FiledRequest ask(const PreparedAsk& prepared) {
    auto filed = handle_permission_ask(*driver.state, prepared);
    if (!filed) throw std::runtime_error("not filed");
    return std::move(*filed);
  }
  // A copy taken under a lock that lasts for this one expression. It does not follow later
  // changes, so tests call it again after each step.
  model::Session session() { return driver.state->lock_store()->sessions.front(); }

  StateDriver driver;
};

TEST_F(PermissionsTest, FilesARequestForTheCallerThatExpiresADayLater) {
  auto filed = ask(bash_ask("w1:p7", "k1"));
  EXPECT_EQ(filed.request.id, "p1");
  EXPECT_EQ(filed.request.collaborator, "lead");
  EXPECT_EQ(filed.request.thread, "c1");
  EXPECT_EQ(filed.request.summary, "npm test");
  // A day is 24 * 60 * 60 = 86'400 seconds.
  EXPECT_EQ(filed.request.expires_at.seconds - filed.request.asked_at.seconds, 86'400);
  EXPECT_EQ(filed.request.expires_at.nanos, filed.request.asked_at.nanos);
  ASSERT_TRUE(session().collaborators[0].request);
  EXPECT_EQ(session().collaborators[0].request->id, "p1");
  // Reading the events also takes them off the queue, which is why the empty check after the
  // second ask sees only what that ask sent.
  auto events = driver.received();
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(std::holds_alternative<model::PermissionRequested>(events.back().payload));

  // The same key again: the same request, nothing new, no event.
  auto again = ask(bash_ask("w1:p7", "k1"));
  EXPECT_EQ(again.request.id, "p1");
  EXPECT_EQ(session().permissions.size(), 1u);
  EXPECT_TRUE(driver.received().empty());
  // The wait is counted from the filing step on: two waits now.
  EXPECT_EQ(driver.state->features().permission_watches.find("p1")->watchers, 2u);
}

TEST_F(PermissionsTest, AStrangerOrAClosedSessionFilesNothing) {
  // No collaborator sits in this pane.
  EXPECT_FALSE(handle_permission_ask(*driver.state, bash_ask("w9:p9")));
  driver.state->lock_store()->sessions.front().closed = true;
  EXPECT_FALSE(handle_permission_ask(*driver.state, bash_ask("w1:p7")));
  EXPECT_TRUE(session().permissions.empty());
}

TEST_F(PermissionsTest, ASubagentsRequestIsFiledUnderItsOwnName) {
  auto prepared = bash_ask("w1:p7");
  prepared.agent_id = "sub-1";
  EXPECT_EQ(ask(prepared).request.collaborator, "explore");
  // An agent id that no subagent has falls back to the collaborator in the caller's pane, rather
  // than refusing the request.
  prepared.agent_id = "nobody";
  EXPECT_EQ(ask(prepared).request.collaborator, "lead");
}

TEST_F(PermissionsTest, DecidingChecksTheAnswerAndRecordsItOnce) {
  ask(bash_ask("w1:p7"));
  // The last case differs from a real option only in its capital letter: option ids are compared
  // exactly.
  struct Case {
    std::string id, option, error;
  } cases[] = {
      {"p9", "once", "unknown permission request `p9`"},
      {"p1", "maybe", "`maybe` is no answer to `p1`; it offers once, always-0, deny"},
      {"p1", "Once", "`Once` is no answer to `p1`; it offers once, always-0, deny"},
  };
  for (const auto& c : cases) {
    try {
      handle_permission_decide(*driver.state, c.id, c.option, std::nullopt);
      ADD_FAILURE() << c.option;
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), c.error);
    }
  }
  // The failed answers above left `p1` open, so it can still be decided. The message is kept
  // without the spaces around it.
  auto decided = handle_permission_decide(*driver.state, "p1", "deny", std::string("  not now  "));
  EXPECT_EQ(decided.decision->message, "not now");
  EXPECT_EQ(decided.decision->by, model::DecidedBy::human);
  EXPECT_EQ(decided.decision->label, "Deny");
  // Deciding also clears the request the collaborator carried while it was open.
  EXPECT_FALSE(session().collaborators[0].request);
  try {
    handle_permission_decide(*driver.state, "p1", "once", std::nullopt);
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "permission request `p1` is decided already");
  }
  // The decision is noted in the thread, without the tool's input.
  auto store = driver.state->lock_store();
  // One notice only: neither the refused answers nor the second decision added another.
  ASSERT_EQ(store->comments.front().notices.size(), 1u);
  EXPECT_EQ(store->comments.front().notices.front().kind, model::NoticeKind::permission);
  EXPECT_TRUE(store->comments.front().notices.front().permission->input.is_null());
}

TEST_F(PermissionsTest, AnAllowKeepsNoMessage) {
  ask(bash_ask("w1:p7"));
  EXPECT_FALSE(handle_permission_decide(*driver.state, "p1", "once", std::string("fine")).decision->message);
}

TEST_F(PermissionsTest, WithdrawingTakesTheOpenRequestOfThatKey) {
  ask(bash_ask("w1:p7", "k1"));
  // A key that matches nothing gives an empty result and leaves the request of `k1` open.
  EXPECT_FALSE(handle_permission_withdraw(*driver.state, "k2"));
  auto withdrawn = handle_permission_withdraw(*driver.state, "k1");
  ASSERT_TRUE(withdrawn);
  EXPECT_EQ(withdrawn->decision->by, model::DecidedBy::terminal);
  EXPECT_EQ(withdrawn->decision->behavior, model::Behavior::deny);
  // The request is still stored but now decided, so it no longer counts as open for its key.
  EXPECT_FALSE(handle_permission_withdraw(*driver.state, "k1"));
}

TEST_F(PermissionsTest, AToolUseSettlesOnlyTheCallersOwnAndItsSubagentsRequests) {
  auto mine = bash_ask("w1:p7");
  mine.agent_id = "sub-1";
  ask(mine);                   // p1, the lead's subagent
  ask(bash_ask("w1:p8"));      // p2, another agent, same tool and input
  ask(bash_ask("w1:p7"));      // p3, the lead itself
  // The input is matched by fingerprint, so this must be built from the same JSON object that
  // `bash_ask` files.
  const auto fingerprint = integrations::json_fingerprint(json::object{{"command", "npm test"}});
  // The other agent used the tool: only its own request is settled.
  auto settled = settle_agent_permission_requests(*driver.state, from_pane("w1:p8"), "Bash", fingerprint);
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].id, "p2");
  // The lead used it: its subagent's request, the first in order, one at a time.
  settled = settle_agent_permission_requests(*driver.state, from_pane("w1:p7"), "Bash", fingerprint);
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].id, "p1");
  EXPECT_EQ(settled[0].decision->behavior, model::Behavior::allow);
  EXPECT_EQ(settled[0].decision->by, model::DecidedBy::terminal);
}

TEST_F(PermissionsTest, StoppingSettlesEveryOpenRequestOfTheCallerAlone) {
  ask(bash_ask("w1:p7"));
  ask(bash_ask("w1:p8"));
  ask(bash_ask("w1:p7", std::nullopt, "ls"));
  // With neither tool nor fingerprint, every open request of the caller matches, which is why the
  // one for `ls` is settled too.
  auto settled = settle_agent_permission_requests(*driver.state, from_pane("w1:p7"), std::nullopt, std::nullopt);
  ASSERT_EQ(settled.size(), 2u);
  EXPECT_EQ(settled[0].id, "p1");
  EXPECT_EQ(settled[1].id, "p3");
  // Leaves `p2` of the other agent; settled requests are not listed.
  EXPECT_EQ(handle_permission_list(*driver.state, "s1").size(), 1u);
}

TEST_F(PermissionsTest, AWatchedRequestIsNeverWithdrawnEvenWithNoDelay) {
  zenip::testing::ScopedEnv delay("ZENIP_PERMISSION_UNWATCHED_MS", "0");
  advance_clock(3600);  // the server has run longer than any delay
  auto filed = ask(bash_ask("w1:p7"));
  expire_permission_requests(*driver.state);
  EXPECT_FALSE(permission_request_by_id(*driver.state, "p1")->decision);
  { FiledRequest released = std::move(filed); }
  // The inner scope above destroyed the handle and with it the last watch, so the same step now
  // withdraws the request.
  expire_permission_requests(*driver.state);
  auto withdrawn = permission_request_by_id(*driver.state, "p1");
  EXPECT_EQ(withdrawn->decision->by, model::DecidedBy::withdrawn);
  EXPECT_FALSE(withdrawn->decision->message);
}

TEST_F(PermissionsTest, ADayLaterAWatchedRequestExpires) {
  auto filed = ask(bash_ask("w1:p7"));
  // One second short of the 86'400 the request has; the next advance lands exactly on the limit,
  // which already counts as expired. `filed` stays alive throughout, so being unwatched cannot be
  // what ends it.
  advance_clock(86'399);
  expire_permission_requests(*driver.state);
  EXPECT_FALSE(permission_request_by_id(*driver.state, "p1")->decision);
  advance_clock(1);
  expire_permission_requests(*driver.state);
  auto expired = permission_request_by_id(*driver.state, "p1");
  EXPECT_EQ(expired->decision->by, model::DecidedBy::expired);
  EXPECT_EQ(expired->decision->message, std::string(model::permission_expired_message));
}

TEST_F(PermissionsTest, DecidedRequestsGoTenMinutesAfterTheirDecision) {
  { auto filed = ask(bash_ask("w1:p7")); }
  handle_permission_decide(*driver.state, "p1", "once", std::nullopt);
  // The ten minutes run from the decision: at 599 seconds the request is kept, at 600 it is
  // removed.
  advance_clock(599);
  expire_permission_requests(*driver.state);
  EXPECT_TRUE(permission_request_by_id(*driver.state, "p1"));
  advance_clock(1);
  // Clears the event of the decision, so the check below covers the removal alone, which sends
  // nothing.
  driver.received();
  expire_permission_requests(*driver.state);
  EXPECT_FALSE(permission_request_by_id(*driver.state, "p1"));
  EXPECT_TRUE(driver.received().empty());
  // The watch entry goes together with its request, so the table does not grow with old ids.
  EXPECT_EQ(driver.state->features().permission_watches.size(), 0u);
  // Ids are not reused.
  EXPECT_EQ(ask(bash_ask("w1:p7")).request.id, "p2");
}

TEST(PreparedAsk, TheToolsSessionStandsInAndEmptyTextsCountAsNone) {
  model::PermissionAskParams params;
  params.session_id = "cc-1";
  params.agent_id = "";
  params.tool = "Bash";
  params.input = json::object{{"command", "ls -la"}};
  PreparedAsk ask = prepare_ask(params);
  // The caller named no session of its own, so the tool's session id is used.
  EXPECT_EQ(ask.caller.session, "cc-1");
  EXPECT_FALSE(ask.agent_id);
  // No summary was given, so it is made from the tool's input, here the command itself.
  EXPECT_EQ(ask.summary, "ls -la");
  params.caller.session = "own";
  params.session_id = "";
  params.summary = "mine";
  ask = prepare_ask(params);
  EXPECT_EQ(ask.caller.session, "own");
  EXPECT_EQ(ask.summary, "mine");
}

// The whole text must be a signed number: a lone sign, a leading space or a trailing unit gives
// the default of 20'000 ms. Negative values pass unchanged, as -7 shows. The last two cases are
// the limits: one past the largest 64-bit value does not fit, and the smallest 64-bit value also
// gives the default.
TEST(UnwatchedDelay, ReadsSignedMillisecondsElseTwentySeconds) {
  using std::chrono::milliseconds;
  struct Case {
    std::optional<std::string_view> text;
    milliseconds delay;
  } cases[] = {
      {std::nullopt, milliseconds(20'000)}, {"", milliseconds(20'000)},     {"+", milliseconds(20'000)},
      {"1000", milliseconds(1000)},         {"+5", milliseconds(5)},        {"-7", milliseconds(-7)},
      {"0", milliseconds(0)},               {" 5", milliseconds(20'000)},   {"5s", milliseconds(20'000)},
      {"-9223372036854775808", milliseconds(20'000)},                       {"9223372036854775808", milliseconds(20'000)},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_unwatched_delay(c.text), c.delay) << (c.text ? *c.text : "none");
}

}  // namespace
}  // namespace zenip::server::permissions
