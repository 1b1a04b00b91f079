// Delivering pushes into an agent's pane through the stand-in herdr: the first push
// briefs the agent, later ones come short; a blocked agent's push is held and goes out
// when the notifier sees it idle; failures are counted and retire the agent; a gone
// pane retires it at once from a push, from the notifier only on two ticks in a row.
#include <gtest/gtest.h>
#include <signal.h>

#include <future>

#include "core/record.hpp"
#include "server/agent_feature/agent_settings.hpp"
#include "server/agent_feature/agent_threads.hpp"
#include "server/pushes/forward.hpp"
#include "support/eventually.hpp"

#include "server/features.hpp"
#include "server/herdr/herdr_run.hpp"
#include "server/notify/notifier.hpp"
#include "server/pushes/compose.hpp"
#include "server/pushes/deliver.hpp"
#include "server/pushes/herdr_waits.hpp"
#include "server/pushes/push_state.hpp"
#include "server/pushes/push_fixture.hpp"
#include "server/sessions/gone_panes.hpp"

namespace zenip::server::testing {
namespace {

using Deliver = PushFixture;
using pushes::PushEnd;

// The code inside this JSON is what holds a push back: herdr's `agent_blocked` counts no failure,
// while a plain text error does, as ASuccessResetsTheFailures shows.
constexpr const char* blocked_error = "{\"error\":{\"code\":\"agent_blocked\",\"message\":\"a dialog is open\"}}\n";

// The first push sets `briefed` on the channel, and the second, finding it set, leaves the rules
// out. The event number given to human_message comes back in the text: 7 ends the briefing as
// "Cursor 7."
TEST_F(Deliver, FirstPushBriefsThenTheShortForm) {
  model::SessionAttachParams params;
  params.thread = "c1";
  attach("w1:p1", params);
  auto first = pushes::deliver_push(*driver.state, "agent", "s1", {human_message(7)});
  EXPECT_EQ(first.end, PushEnd::pushed) << first.error;
  auto texts = prompts();
  ASSERT_EQ(texts.size(), 1u);
  // Both ends of the briefing are pinned and its middle is left open, so the rules may be reworded
  // without touching this test.
  EXPECT_TRUE(texts[0].starts_with("zenip \u00B7 work \u00B7 c1 conversation without a title, context: the whole "
                                   "book: Please look at the intro"))
      << texts[0];
  EXPECT_TRUE(texts[0].ends_with("without these rules. Cursor 7.")) << texts[0];
  // A herdr call is logged as its arguments, `agent prompt <pane> <text>`, so index 2 is the pane.
  EXPECT_EQ(herdr_calls()[0][2], "w1:p1");
  model::Notifier after = channel();
  EXPECT_EQ(after.delivered, 1u);
  EXPECT_TRUE(after.briefed);
  EXPECT_EQ(after.last_thread, "c1");
  // The pane holds each prompt it accepted followed by a "---" line. Comparing the whole text also
  // shows that nothing else was typed.
  EXPECT_EQ(pane_text("w1:p1"), texts[0] + "\n---\n");

  pushes::deliver_push(*driver.state, "agent", "s1", {human_message(9, "and the outro")});
  texts = prompts();
  ASSERT_EQ(texts.size(), 2u);
  // Compared whole, unlike the first text, to show that no rules follow. The hint about the title
  // still comes, since it hangs on the conversation and not on the briefing.
  EXPECT_EQ(texts[1], "zenip \u00B7 work \u00B7 c1 conversation without a title, context: the whole book: and the "
                      "outro\n  It has no title yet. Once you answered, name it: zenip comment title c1 \"a few words\"");
  EXPECT_EQ(channel().delivered, 2u);
}

// route_push decides who is told and with which line; it types nothing, so its groups of agent
// name and entries are checked directly.
TEST_F(Deliver, AnEndedRunIsToldToTheAgentThatRanIt) {
  attach("w1:p1");
  model::ProgressRun run;
  run.id = "e2e";
  run.state = model::RunState::passed;
  run.agent = "agent";
  // emplace returns the value it stored, so start and end are the same instant and the line reads
  // "after 0:00".
  run.started_at = run.ended_at.emplace(server_now());
  model::Event event;
  event.seq = 9;
  event.session_id = "s1";
  event.payload = model::ProgressEnded{run, std::nullopt};
  auto groups = pushes::route_push(*driver.state, session(), {event}, std::nullopt);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].first, "agent");
  EXPECT_EQ(groups[0].second.at(0).line, "- progress e2e passed after 0:00.");
  // A run nobody owns is told to nobody.
  run.agent.reset();
  // The payload is built again after the reset, so that the event carries the run without its
  // agent.
  event.payload = model::ProgressEnded{run, std::nullopt};
  EXPECT_TRUE(pushes::route_push(*driver.state, session(), {event}, std::nullopt).empty());
}

TEST_F(Deliver, ADelegateDoneHereIsToldToItsParent) {
  attach("w1:p1");
  // The delegate is added to this copy of the session alone. route_push reads the collaborators
  // from the session it is handed, so the store need not know docs.
  model::Session with_delegate = session();
  model::Collaborator docs;
  docs.name = "docs";
  docs.role = model::Role::delegate;
  docs.parent = "agent";
  // Without this mark the parent gets no line, even though the event names the delegate.
  docs.done_here = server_now();
  with_delegate.collaborators.push_back(docs);
  model::Event event;
  event.seq = 11;
  event.session_id = "s1";
  event.payload = model::AgentDoneHere{"docs", "c1"};
  auto groups = pushes::route_push(*driver.state, with_delegate, {event}, std::nullopt);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].first, "agent");
  EXPECT_TRUE(groups[0].second.at(0).line->starts_with(
      "- docs joined for c1, which is now resolved, and has nothing else open. You can end it."))
      << *groups[0].second.at(0).line;
}

// The event carries the id c5 and no names, so the receivers come from the `to` of that comment.
// The bold verdict that opens the body is told once: "**Approve.** Good." becomes "Approve.
// Summary: Good."
TEST_F(Deliver, ASubmittedReviewGoesToTheAgentsItsConversationNames) {
  attach("w1:p1");
  model::Comment review;
  review.id = "c5";
  review.document_id = "d1";
  review.body = "**Approve.** Good.";
  review.to = {"agent"};
  // The comment has to be in the store before routing looks it up. The store is locked for this
  // statement alone, so the lock is free again when route_push runs.
  driver.state->lock_store()->comments.push_back(review);
  model::Event event;
  event.seq = 12;
  event.session_id = "s1";
  event.payload = model::BranchReviewSubmitted{"review-x", model::Verdict::approve, "c5", {}, {}, {}, {}, {}};
  auto groups = pushes::route_push(*driver.state, session(), {event}, std::nullopt);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].first, "agent");
  EXPECT_EQ(groups[0].second.at(0).line,
            "- c5 review of page review-x submitted: Approve. Summary: Good.\n  No comments on lines.");
}

TEST_F(Deliver, KindsTheChannelDoesNotTakeRunNothing) {
  attach("w1:p1");
  pushes::PushEntry edited = human_message();
  edited.event.payload = model::PageEdited{"intro", {}};
  // `pushed` means that nothing is left to send, not that something was typed: herdr is not called
  // and `delivered` stays 0.
  EXPECT_EQ(pushes::deliver_push(*driver.state, "agent", "s1", {edited}).end, PushEnd::pushed);
  EXPECT_TRUE(herdr_calls().empty());
  EXPECT_EQ(channel().delivered, 0u);
  EXPECT_EQ(pushes::deliver_push(*driver.state, "nobody", "s1", {human_message()}).error, "nobody has no channel");
}

TEST_F(Deliver, ABlockedAgentsPushWaitsForTheFirstIdleTick) {
  attach("w1:p1");
  scenario_file("w1:p1.prompt-error", blocked_error);
  // A held push leaves `failures` at 0, so an agent that sits at a dialog for long is not retired
  // for it.
  auto outcome = pushes::deliver_push(*driver.state, "agent", "s1", {human_message()});
  EXPECT_EQ(outcome.end, PushEnd::held_back);
  EXPECT_EQ(channel().failures, 0u);
  EXPECT_EQ(driver.state->features().held_pushes.count("s1", "agent"), 1u);

  // From here herdr would accept a prompt, so the status alone holds the push back. A tick that
  // typed without asking for the status first would show up as a second prompt.
  drop_scenario_file("w1:p1.prompt-error");
  status("w1:p1", "blocked");
  notify::NotifierTicks ticks;
  notify::notifier_tick(*driver.state, ticks);
  EXPECT_EQ(named(session(), "agent")->agent.status, "blocked");
  EXPECT_EQ(named(session(), "agent")->state, model::AgentState::asking);
  EXPECT_EQ(driver.state->features().held_pushes.count("s1", "agent"), 1u);  // still waits on its dialog
  EXPECT_EQ(prompts().size(), 1u);  // the one herdr refused

  status("w1:p1", "idle");
  notify::notifier_tick(*driver.state, ticks);
  EXPECT_EQ(driver.state->features().held_pushes.count("s1", "agent"), 0u);
  ASSERT_EQ(prompts().size(), 2u);
  // The refused attempt was logged as a call too, which is why there are two equal prompts. The
  // pane itself holds just the second, as the next check shows.
  EXPECT_EQ(prompts()[1], prompts()[0]);
  EXPECT_EQ(pane_text("w1:p1"), prompts()[1] + "\n---\n");
  EXPECT_EQ(channel().delivered, 1u);
}

TEST_F(Deliver, ThreeFailuresInARowRetireTheAgent) {
  model::SessionAttachParams params;
  // The agent is attached to c1 so that the notice of its leaving can be looked up on that thread
  // at the end.
  params.thread = "c1";
  attach("w1:p1", params);
  // An empty error file makes herdr fail without a word, and the push then reports its own "the
  // push failed".
  scenario_file("w1:p1.prompt-error", "");
  for (int i = 1; i <= 2; ++i) {
    auto outcome = pushes::deliver_push(*driver.state, "agent", "s1", {human_message()});
    EXPECT_EQ(outcome.error, "the push failed");
    EXPECT_EQ(channel().failures, static_cast<std::uint32_t>(i));
    EXPECT_EQ(channel().last_error, "the push failed");
  }
  // The third failure stands outside the loop because it removes the agent, and with it the
  // channel the loop reads its counts from.
  pushes::deliver_push(*driver.state, "agent", "s1", {human_message()});
  EXPECT_EQ(named(session(), "agent"), nullptr);
  const auto notices = thread("c1").notices;
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().kind, model::NoticeKind::left);
  EXPECT_EQ(notices.back().agent, "agent");
}

// The limit is on failures in a row. Two failures, a success and another failure leave the count
// at 1, not 3. The success clears the last error as well, so the channel does not go on showing a
// fault that has passed.
TEST_F(Deliver, ASuccessResetsTheFailures) {
  attach("w1:p1");
  scenario_file("w1:p1.prompt-error", "plain words\n");
  EXPECT_EQ(pushes::deliver_push(*driver.state, "agent", "s1", {human_message()}).error, "plain words");
  drop_scenario_file("w1:p1.prompt-error");
  pushes::deliver_push(*driver.state, "agent", "s1", {human_message()});
  EXPECT_EQ(channel().failures, 0u);
  EXPECT_EQ(channel().last_error, std::nullopt);
}

TEST_F(Deliver, AGonePaneFromAPushRetiresAtOnce) {
  attach("w1:p1");
  // The blank lines around the JSON check that the error is still found among them. Its message
  // becomes the push's error, and its code retires the agent on the first failure instead of the
  // third.
  scenario_file("w1:p1.prompt-error", "\n{\"error\":{\"code\":\"pane_not_found\",\"message\":\"no pane w1:p1\"}}\n\n");
  auto outcome = pushes::deliver_push(*driver.state, "agent", "s1", {human_message()});
  EXPECT_EQ(outcome.error, "no pane w1:p1");
  EXPECT_EQ(named(session(), "agent"), nullptr);
}

// The four ticks see the pane gone, working, gone, gone. The working tick starts the count over,
// so the third tick is a first miss again and the agent goes on the fourth. Without that reset it
// would already be gone after the third.
TEST_F(Deliver, TheNotifierRetiresAGonePaneOnlyOnTwoTicksInARow) {
  attach("w1:p1");
  // One object serves all four ticks, since the retirement rests on what the tick before saw.
  notify::NotifierTicks ticks;
  drop_scenario_file("w1:p1.status");  // herdr: pane_not_found
  notify::notifier_tick(*driver.state, ticks);
  ASSERT_NE(named(session(), "agent"), nullptr);
  status("w1:p1", "working");
  notify::notifier_tick(*driver.state, ticks);
  EXPECT_EQ(named(session(), "agent")->state, model::AgentState::working);
  drop_scenario_file("w1:p1.status");
  notify::notifier_tick(*driver.state, ticks);
  ASSERT_NE(named(session(), "agent"), nullptr);
  notify::notifier_tick(*driver.state, ticks);
  EXPECT_EQ(named(session(), "agent"), nullptr);
}

// herdr off, or on but not installed: the push is kept, no failure counted, the channel
// says why; once herdr can run the notifier sends what waited, oldest first, once.
TEST_F(Deliver, HerdrOffOrMissingKeepsThePushUntilHerdrCanRun) {
  attach("w1:p1");
  // Marks the agent as stopped before any push, to see that attempts which are kept back do not
  // use up the "You were stopped." note.
  pushes::note_keys_sent_to_agent(*driver.state, "s1", "agent", true);
  const std::string herdr_on =
      "[herdr]\nenabled = true\npath = \"" + std::string(ZENIP_FAKES_DIR) + "/herdr-pane/herdr\"\n";
  struct Case {
    std::string config;
    std::string body;
    std::string reason;
  };
  const std::vector<Case> cases{
      {"[herdr]\nenabled = false\n", "one", "herdr is off: `zenip integration enable herdr`"},
      {"", "two", "herdr is off: `zenip integration enable herdr`"},  // off unless turned on
      {"[herdr]\nenabled = true\npath = \"/nonexistent/herdr\"\n", "three",
       "herdr is not installed at /nonexistent/herdr"},
  };
  std::uint64_t seq = 7;
  for (const auto& c : cases) {
    // Nothing is told to reload: the next push already goes by the rewritten config.
    zenip::testing::write_text(driver.home() / "config.toml", c.config);
    // The three messages get the numbers 7, 8 and 9, so their order in the final prompt can be
    // told.
    auto outcome = pushes::deliver_push(*driver.state, "agent", "s1", {human_message(seq++, c.body)});
    EXPECT_EQ(outcome.end, PushEnd::held_back) << c.body << ": " << outcome.error;
    EXPECT_EQ(channel().failures, 0u) << c.body;
    EXPECT_EQ(channel().last_error, c.reason) << c.body;
    // Still off: the notifier sends nothing.
    notify::release_held_pushes(*driver.state);
    // Both ways a kept push can go out are tried while herdr cannot run, and neither may call it
    // or lose the message.
    pushes::send_what_waited_for_herdr(*driver.state);
  }
  EXPECT_TRUE(herdr_calls().empty());
  EXPECT_EQ(channel().delivered, 0u);
  EXPECT_TRUE(named(session(), "agent")) << "a push that waits does not retire its agent";

  zenip::testing::write_text(driver.home() / "config.toml", herdr_on);
  pushes::send_what_waited_for_herdr(*driver.state);
  // The second call must find nothing left. If the first did not empty what waited, there would be
  // two prompts below.
  pushes::send_what_waited_for_herdr(*driver.state);
  auto texts = prompts();
  ASSERT_EQ(texts.size(), 1u);
  const auto one = texts[0].find(": one");
  const auto two = texts[0].find(": two");
  const auto three = texts[0].find(": three");
  // Checking the last one is enough: npos is the largest position, so a missing "one" or "two"
  // fails one of the comparisons that follow.
  ASSERT_NE(three, std::string::npos) << texts[0];
  EXPECT_LT(one, two) << texts[0];
  EXPECT_LT(two, three) << texts[0];
  // The stop before the first attempt is still told, as it would have been then.
  EXPECT_TRUE(texts[0].starts_with("You were stopped.")) << texts[0];
  // Deliveries count prompts, not messages: three messages in one prompt make 1.
  EXPECT_EQ(channel().delivered, 1u);
  EXPECT_FALSE(channel().last_error);
}

// What waits goes out ahead of a newer push, in the same prompt.
TEST_F(Deliver, APushAfterHerdrCameBackCarriesWhatWaitedFirst) {
  attach("w1:p1");
  zenip::testing::write_text(driver.home() / "config.toml", "[herdr]\nenabled = false\n");
  pushes::deliver_push(*driver.state, "agent", "s1", {human_message(7, "older")});
  zenip::testing::write_text(driver.home() / "config.toml", "[herdr]\nenabled = true\npath = \"" +
                                                                std::string(ZENIP_FAKES_DIR) + "/herdr-pane/herdr\"\n");
  // No tick runs between herdr's return and this push, so the push itself has to pick up the older
  // message.
  EXPECT_EQ(pushes::deliver_push(*driver.state, "agent", "s1", {human_message(9, "newer")}).end, PushEnd::pushed);
  // Would type "older" a second time if the push had left it waiting.
  pushes::send_what_waited_for_herdr(*driver.state);
  auto texts = prompts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_LT(texts[0].find(": older"), texts[0].find(": newer")) << texts[0];
  // Needed beside the comparison above, which would also hold if "newer" were missing, since find
  // then gives npos.
  EXPECT_NE(texts[0].find(": newer"), std::string::npos) << texts[0];
}

// An agent that left while its pushes waited: they are dropped, not sent to anyone.
TEST_F(Deliver, WhatWaitedForAnAgentThatLeftIsDropped) {
  attach("w1:p1");
  zenip::testing::write_text(driver.home() / "config.toml", "[herdr]\nenabled = false\n");
  pushes::deliver_push(*driver.state, "agent", "s1", {human_message()});
  // Pushes kept because herdr cannot run are counted here, apart from `held_pushes`, which keeps
  // those for a blocked or restarting agent.
  EXPECT_EQ(driver.state->features().waiting_for_herdr.count("s1", "agent"), 1u);
  remove_agent_of_gone_pane(*driver.state, "s1", "w1:p1");
  pushes::send_what_waited_for_herdr(*driver.state);
  // Herdr is still off at this point, so a count of 0 means the push was dropped and not sent.
  EXPECT_EQ(driver.state->features().waiting_for_herdr.count("s1", "agent"), 0u);
  EXPECT_TRUE(herdr_calls().empty());
}

// The forwarding agent is told the outcome: a herdr that cannot be run is a failure it
// hears of, counted on the receiver's channel, while the human's pushes that waited
// for herdr wait on.
TEST_F(Deliver, AForwardWhileHerdrCannotRunFailsAndCountsIt) {
  attach("w1:p1");
  // docs goes into the store, not into a copy of the session, because both the push and the
  // forward look the receiver up by name in the state.
  commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
    model::Collaborator docs;
    docs.name = "docs";
    docs.role = model::Role::delegate;
    docs.parent = "agent";
    docs.channel = model::Notifier{};
    docs.channel->target = "w1:p2";
    docs.channel->briefed = true;
    session_in_store(store, "s1")->collaborators.push_back(docs);
  });
  struct Case {
    std::string config;
    std::string error;
  };
  // With herdr off, the program a forward tries to start is called zenip-herdr-is-off. It fails to
  // start just like a wrong path, and the forwarding agent can read the cause from the name.
  const std::vector<Case> cases{
      {"[herdr]\nenabled = false\n", "zenip-herdr-is-off could not be started: No such file or directory"},
      {"[herdr]\nenabled = true\npath = \"/nonexistent/herdr\"\n",
       "/nonexistent/herdr could not be started: No such file or directory"},
  };
  std::uint32_t failures = 0;
  for (const auto& c : cases) {
    zenip::testing::write_text(driver.home() / "config.toml", c.config);
    // The human's message waits for herdr.
    EXPECT_EQ(pushes::deliver_push(*driver.state, "docs", "s1", {human_message(7, "from the human")}).end,
              PushEnd::held_back);
    const json::value answer =
        record::to_value(pushes::deliver_forward(*driver.state, handle_agent_forward(*driver.state, "c1", "docs", {})));
    EXPECT_EQ(answer.at("delivered"), false) << c.config;
    EXPECT_EQ(answer.at("held"), false) << c.config;
    EXPECT_EQ(answer.at("error"), json::value(c.error)) << c.config;
    // The forward alone raises this count; the held message before it adds none. Two cases bring
    // it to 2, one short of the three that retire an agent.
    EXPECT_EQ(channel("docs").failures, ++failures) << c.config;
    EXPECT_EQ(channel("docs").last_error, c.error) << c.config;
    // Reads `failures` after the increment above: one message waits after the first case and two
    // after the second, so a failed forward neither sends nor drops them.
    EXPECT_EQ(driver.state->features().waiting_for_herdr.count("s1", "docs"), failures) << c.config;  // one a case
  }
  EXPECT_TRUE(herdr_calls().empty());
}

// Agent control holds the pane's lock for the whole of a restart; a push that comes
// meanwhile is held back at once, not when the restart lets go of the pane.
TEST_F(Deliver, APushToAnAgentBeingRestartedIsHeldBackAtOnce) {
  attach("w1:p1");
  // The mark tells a push that the agent is being restarted, so it can be held without waiting for
  // the lock taken next.
  set_agent_time_mark(*driver.state, "s1", "agent", true);
  auto driving = driver.state->features().pane_locks.lock("w1:p1");
  // The push runs on a thread of its own, because this one holds the pane's lock and could never
  // release it if the push blocked here.
  auto outcome = std::async(std::launch::async,
                            [&] { return pushes::deliver_push(*driver.state, "agent", "s1", {human_message()}); });
  const bool at_once = zenip::testing::eventually(
      [&] { return outcome.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
      std::chrono::seconds(10));
  // The lock must go before the outcome is read. A push that did wait for it would otherwise keep
  // `get` from ever returning, and the test would hang instead of failing.
  driving.unlock();
  EXPECT_TRUE(at_once) << "the push waited for the pane's lock";
  EXPECT_EQ(outcome.get().end, PushEnd::held_back);
  EXPECT_EQ(driver.state->features().held_pushes.count("s1", "agent"), 1u);
  EXPECT_TRUE(prompts().empty());

  // The restart ends: the next tick types it.
  set_agent_time_mark(*driver.state, "s1", "agent", false);
  notify::release_held_pushes(*driver.state);
  EXPECT_EQ(prompts().size(), 1u);
}

TEST_F(Deliver, AStoppedAgentIsToldOnce) {
  attach("w1:p1");
  // The note goes ahead of the next message in the same prompt, and a push that succeeds uses it
  // up, so the second prompt starts with the message.
  pushes::note_keys_sent_to_agent(*driver.state, "s1", "agent", true);
  pushes::deliver_push(*driver.state, "agent", "s1", {human_message()});
  pushes::deliver_push(*driver.state, "agent", "s1", {human_message()});
  auto texts = prompts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0].starts_with("You were stopped. If you were in the middle of a task, go on with it unless the "
                                   "message below says otherwise.\nzenip \u00B7 work"));
  EXPECT_TRUE(texts[1].starts_with("zenip \u00B7 work"));
}

TEST_F(Deliver, AHerdrThatHangsIsKilledAtItsLimit) {
  // The three times have to stay in order: a limit of 3 seconds, a bound of 20 and a sleep of 25.
  // A run that waited out the sleep would break the bound.
  scenario_file("w1:p9.sleep", "25");
  const auto started = std::chrono::steady_clock::now();
  // Time enough for the stand-in to start and write its pid however busy the machine
  // is; far below its sleep.
  auto run = herdr::run_herdr_command({"agent", "get", "w1:p9"}, std::chrono::milliseconds(3000));
  EXPECT_EQ(run.end, herdr::RunEnd::timed_out);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  const int pid = std::stoi(zenip::testing::read_text(scenario_dir() / "last.pid"));
  // Signal 0 sends nothing and just asks whether the process exists. A killed child that nobody
  // waited for would still be found, so this checks the reaping too.
  EXPECT_NE(::kill(pid, 0), 0);  // killed and reaped: no such process remains
}

}  // namespace
}  // namespace zenip::server::testing
