// Runs in the state: starting, naming, replacing and pruning, reports, ends and stops.
#include <gtest/gtest.h>

#include "server/progress_feature/progress_fixture.hpp"
#include "server/api/human_only.hpp"

namespace zenip::server::testing {
namespace {

// Drives the run operations against an in-process server state and checks the runs it keeps, the
// events it sends and the exact refusal texts. Tests call the start, update and end helpers of the
// fixture, or a handler directly, then read the answer or take a fresh copy through runs(). A run
// is found by its name together with its owner: who() is a caller without an agent, who("x") the
// subagent x. driver.received() hands over the events gathered so far, so a call whose result is
// ignored clears them before a count.
class Runs : public ProgressFixture {};

TEST_F(Runs, AStartedRunRunsItsOnlyStepAndNamesItsLog) {
  StartedRun started = start("e2e");
  EXPECT_EQ(started.session, "s1");
  EXPECT_EQ(started.run.state, model::RunState::running);
  EXPECT_EQ(started.run.title, "e2e");
  ASSERT_EQ(started.run.steps.size(), 1u);
  EXPECT_EQ(started.run.steps[0].state, model::RunState::running);
  // The path is built from session id, run id and start time, so the expected file name relies on
  // the fixture's fixed clock.
  EXPECT_EQ(*started.run.log, (driver.home() / "progress" / "s1" / "e2e" / "2026-12-17-090000.log").string());
  auto events = driver.received();
  EXPECT_EQ(count_events<model::SessionUpdated>(events), 1u);
}

TEST_F(Runs, NamesThatWouldLeaveTheLogFolderAreRefused) {
  // The explicit length 3 keeps the NUL inside the name; built from the bare literal, the string
  // would end at "x", an acceptable word.
  const std::vector<std::string> names = {"", "my e2e", "..", ".", "a\\b", std::string("x\0y", 3), "tab\there",
                                          "e2e\u00a0x"};
  for (const auto& name : names) {
    EXPECT_EQ(failure([&] { start(name); }), "name the run with a word, `e2e`") << name;
  }
  // A slash makes an owner: a caller that is not that owner cannot write its runs.
  EXPECT_EQ(failure([&] { start("a/../../x"); }),
            "the run `a/../../x` belongs to a; `zenip progress show a/../../x` and `zenip progress log a/../../x` read "
            "it, only a changes it");
  // Here the caller is the owner before the slash, so the ownership check lets it through and the
  // rest, "../x", is refused as a name.
  EXPECT_EQ(failure([&] { start("builder/../x", who("builder")); }), "name the run with a word, `e2e`");
  EXPECT_TRUE(runs().empty());
  EXPECT_FALSE(std::filesystem::exists(driver.home() / "x"));
}

TEST_F(Runs, ASecondStartReplacesTheFirstAndSevenRunsKeepSix) {
  start("e2e");
  update("e2e", {.lines = numbered(1, 3)});
  start("e2e");
  auto kept = runs();
  ASSERT_EQ(kept.size(), 2u);
  // Runs stay in the order they were started, so index 0 is the replaced run and index 1 the one
  // now running.
  EXPECT_EQ(kept[0].state, model::RunState::stopped);
  EXPECT_EQ(kept[0].message, "a new run of it began");
  EXPECT_TRUE(kept[0].lines.empty());  // no longer the newest
  driver.received();
  // Two starts came before, so these five make seven runs of one name and the oldest goes, leaving
  // six.
  for (int i = 0; i < 5; ++i) start("e2e");
  kept = runs();
  EXPECT_EQ(kept.size(), 6u);
  // Being replaced sends no ended event, although each of these starts stopped a run that was
  // still running.
  EXPECT_EQ(count_events<model::ProgressEnded>(driver.received()), 0u);
  // Another agent's run of the same name is neither replaced nor pruned.
  start("e2e", who("list-marks"));
  // Six runs without an agent plus this one: the limit counts per owner and name, not per session.
  EXPECT_EQ(runs().size(), 7u);
  EXPECT_EQ(runs().back().agent, "list-marks");
}

TEST_F(Runs, UpdatesMergeLinesAndFailures) {
  start("e2e");
  update("e2e", {.lines = numbered(1, 10)});
  update("e2e", {.lines = numbered(5, 15)});
  auto run = runs().back();
  ASSERT_EQ(run.lines.size(), 15u);
  EXPECT_EQ(run.lines.front().n, 1u);
  EXPECT_EQ(run.lines.back().n, 15u);
  update("e2e", {.lines = numbered(16, 250)});
  run = runs().back();
  EXPECT_EQ(run.lines.size(), 200u);
  // Only the newest 200 lines stay: of 1 to 250, the first one left is 250 - 200 + 1 = 51.
  EXPECT_EQ(run.lines.front().n, 51u);
  std::vector<model::ProgressFailure> failures(120);
  for (std::size_t i = 0; i < failures.size(); ++i) failures[i].name = "t" + std::to_string(i);
  update("e2e", {.total = 200, .passed = 5, .failed = 120, .failures = failures, .printed = true});
  run = runs().back();
  // The list of failures is cut at 100, while the step's failed count below stays at the reported
  // 120.
  EXPECT_EQ(run.failures.size(), 100u);
  EXPECT_EQ(run.steps[0].total, 200u);
  EXPECT_EQ(run.steps[0].failed, 120u);
  EXPECT_TRUE(run.printed_at);
  // A new list of failures takes the place of the old one, so 100 entries become 1 instead of 101.
  update("e2e", {.failures = {failures[0]}});
  EXPECT_EQ(runs().back().failures.size(), 1u);
  EXPECT_EQ(runs().back().steps[0].total, 200u);  // an absent total keeps the step's
  // An update counts steps from 0 and the message counts from 1: index 1 on a run with one step is
  // reported as step 2.
  EXPECT_EQ(failure([&] { update("e2e", {.step = 1}); }), "run `e2e` has no step 2");
  EXPECT_EQ(failure([&] { update("nope"); }), "no run `nope` runs");
  EXPECT_EQ(failure([&] { update("e2e", {}, "s9"); }), "unknown session `s9`");
}

TEST_F(Runs, OnlyItsOwnerEndsARun) {
  start("e2e", who("list-marks"));
  EXPECT_EQ(failure([&] { end("e2e", model::RunState::passed, who("builder")); }),
            "no run `e2e` of yours runs; the one that runs belongs to list-marks, only list-marks changes it");
  EXPECT_EQ(failure([&] { end("e2e", model::RunState::passed); }),
            "no run `e2e` of yours runs; the one that runs belongs to list-marks, only list-marks changes it");
  auto ended = end("e2e", model::RunState::passed, who("list-marks"));
  EXPECT_EQ(ended.state, model::RunState::passed);
  // The same end again answers the ended run; another state fails.
  EXPECT_EQ(end("e2e", model::RunState::passed, who("list-marks")).state, model::RunState::passed);
  EXPECT_EQ(failure([&] { end("e2e", model::RunState::failed, who("list-marks")); }), "no run `e2e` runs");
}

TEST_F(Runs, AFailedEndWithoutCountedFailuresKeepsTheTail) {
  start("e2e");
  // Nothing was counted as failed, so the exit code and the tail are turned into a single failure
  // entry.
  auto run = end("e2e", model::RunState::failed, who(), 2, "last\nlines");
  ASSERT_EQ(run.failures.size(), 1u);
  EXPECT_EQ(run.failures[0].name, "the command ended with exit code 2");
  EXPECT_EQ(run.failures[0].excerpt, "last\nlines");
  EXPECT_EQ(run.exit, 2);
  start("e2e");
  // Only a count is reported, with no named failure; that is enough to turn the passed end below
  // into failed, and the tail then adds no entry.
  update("e2e", {.failed = 1});
  run = end("e2e", model::RunState::passed, who(), 0, "tail");
  EXPECT_EQ(run.state, model::RunState::failed);  // a step that counted a failed test never passes
  EXPECT_TRUE(run.failures.empty());
  auto events = driver.received();
  EXPECT_EQ(count_events<model::ProgressEnded>(events), 2u);
}

TEST_F(Runs, PlannedStepsBeginOneByOne) {
  start("checks", who(), std::nullopt, {"a", "b", "c"});
  auto run = runs().back();
  // With planned steps even the first one waits, unlike the single step of a plain run, which is
  // running from the start.
  EXPECT_EQ(run.steps[0].state, model::RunState::waiting);
  // The step request counts from 1, so 2 begins "b", which the run stores as index 1.
  model::StepParams step{"checks", 2};
  run = handle_progress_step(*driver.state, who(), step);
  EXPECT_EQ(run.step, 1u);
  EXPECT_EQ(run.steps[1].state, model::RunState::running);
  step.step = 4;
  EXPECT_EQ(failure([&] { handle_progress_step(*driver.state, who(), step); }), "run `checks` has 3 steps, not 4");
  run = end("checks", model::RunState::passed);
  // Step "c" never began, so ending the run marks it skipped, not passed.
  EXPECT_EQ(run.steps[2].state, model::RunState::skipped);
}

TEST_F(Runs, TheHumansStopReachesTheRunnerOrEndsAPlannedRun) {
  // With a pid there is a command to tell: the stop is only noted on the run, which stays running
  // until its own end arrives.
  start("e2e", who(), 4242);
  auto stopped = handle_progress_stop(*driver.state, "d1", "e2e", "the human");
  EXPECT_EQ(stopped.state, model::RunState::running);
  EXPECT_EQ(stopped.stop, "the human");
  EXPECT_TRUE(update("e2e"));
  auto ended = end("e2e", model::RunState::stopped, who(), 137);
  ASSERT_TRUE(ended.ended_at);

  // Without a pid nobody would pick the request up, so the stop ends the run at once.
  start("plan", who(), std::nullopt);
  driver.received();
  stopped = handle_progress_stop(*driver.state, "d1", "plan", "the human");
  EXPECT_EQ(stopped.state, model::RunState::stopped);
  EXPECT_EQ(stopped.message, "stopped by the human");
  auto events = driver.received();
  ASSERT_EQ(count_events<model::ProgressEnded>(events), 1u);
  for (const auto& e : events) {
    if (auto* payload = std::get_if<model::ProgressEnded>(&e.payload)) {
      EXPECT_EQ(payload->by, "the human");
    }
  }
  EXPECT_EQ(failure([&] { handle_progress_stop(*driver.state, "d9", "plan", "the human"); }),
            "the document `d9` belongs to no session");
  EXPECT_EQ(failure([&] { handle_progress_stop(*driver.state, "d1", "plan", "the human"); }), "no run `plan` runs");
}

// A block names an agent's run by its name alone, or with its owner: either stops it.
TEST_F(Runs, TheHumansStopReachesAnAgentsRunByNameOrByOwner) {
  start("e2e", who("list-marks"), std::nullopt);
  auto stopped = handle_progress_stop(*driver.state, "d1", "e2e", "the human");
  EXPECT_EQ(stopped.agent, "list-marks");
  EXPECT_EQ(stopped.state, model::RunState::stopped);
  start("lint", who("list-marks"), std::nullopt);
  start("lint", who(), std::nullopt);
  // Two runs named lint are running; the owner in front picks the agent's, and the bare name
  // afterwards finds the one without an agent.
  stopped = handle_progress_stop(*driver.state, "d1", "list-marks/lint", "the human");
  EXPECT_EQ(stopped.agent, "list-marks");
  EXPECT_EQ(stopped.state, model::RunState::stopped);
  stopped = handle_progress_stop(*driver.state, "d1", "lint", "the human");
  EXPECT_FALSE(stopped.agent);
  EXPECT_EQ(failure([&] { handle_progress_stop(*driver.state, "d1", "lint", "the human"); }), "no run `lint` runs");
  EXPECT_EQ(failure([&] { handle_progress_stop(*driver.state, "d1", "builder/e2e", "the human"); }),
            "no run `builder/e2e` runs");
}

TEST_F(Runs, ANewRunBelongsToTheThreadWhoseMessageShowsIt) {
  // Appends a reply to thread c1 inside a state commit, numbering it from the replies already
  // there; the starts that follow look for their name in these bodies.
  auto add_reply = [&](std::string body, model::Author author, std::optional<std::string> collaborator) {
    commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
      model::Comment* c1 = thread_in_store(store, "c1");
      model::Reply reply;
      reply.id = "r" + std::to_string(c1->replies.size() + 1);
      reply.body = std::move(body);
      reply.author = author;
      reply.collaborator = std::move(collaborator);
      reply.created_at = server_now();
      c1->replies.push_back(reply);
    });
  };
  // No reply names e2e yet, so the run gets no thread.
  EXPECT_FALSE(start("e2e").run.thread);
  add_reply("Watch it:\n\n````progress\nids: [lint, \"e2e\"]\n```\n", model::Author::user, std::nullopt);
  EXPECT_EQ(start("e2e").run.thread, "c1");  // the human's bare id shows every agent's run
  EXPECT_EQ(start("e2e", who("list-marks")).run.thread, "c1");
  // An agent's reply can show another agent's run by writing its owner: list-marks posts it, and
  // builder's run gets the thread.
  add_reply("```progress\nid: builder/e2e\n```\n", model::Author::agent, "list-marks");
  EXPECT_EQ(start("e2e", who("builder")).run.thread, "c1");
  add_reply("```progress\nid: open-block\n", model::Author::user, std::nullopt);  // never closed
  EXPECT_FALSE(start("open-block").run.thread);
  model::Start named;
  named.id = "given";
  // No reply mentions "given", so c9 can only come from the request itself.
  named.thread = "c9";  // kept as it comes
  EXPECT_EQ(handle_progress_start(*driver.state, who(), named).run.thread, "c9");
}

TEST_F(Runs, StopIsTheHumansAlone) {
  EXPECT_TRUE(api::is_human_only_method("progress.stop", json::value(nullptr)));
  EXPECT_FALSE(api::is_human_only_method("progress.update", json::value(nullptr)));
}

TEST_F(Runs, ShowListsTheNewestOfEachNameAndOwner) {
  start("e2e");
  start("e2e");
  start("lint");
  start("e2e", who("list-marks"));
  auto shown = handle_progress_show(*driver.state, who(), std::nullopt);
  EXPECT_EQ(shown.session, "work");
  // Four starts give three entries, because the second e2e without an agent hides the first; the
  // newest comes first.
  ASSERT_EQ(shown.runs.size(), 3u);
  EXPECT_EQ(shown.runs[0].agent, "list-marks");
  shown = handle_progress_show(*driver.state, who(), std::string("e2e"));
  // Asking by name also lists the replaced run: two without an agent and one of list-marks.
  EXPECT_EQ(shown.runs.size(), 3u);  // no agent asks: every run of the name
  shown = handle_progress_show(*driver.state, who(), std::string("list-marks/e2e"));
  EXPECT_EQ(shown.runs.size(), 1u);
}

}  // namespace
}  // namespace zenip::server::testing
