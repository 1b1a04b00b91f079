// What herdr's failures say, `session.probe`, passing a message on with
// `agent.forward`, focusing an agent's pane, letting held-back replies through, and the context left of an agent.
#include <gtest/gtest.h>

#include "core/record.hpp"

#include "core/json.hpp"
#include "server/agent_feature/agent_threads.hpp"
#include "server/sessions/agent_status.hpp"
#include "server/herdr/transport_failure.hpp"
#include "agent/claude_transcript.hpp"
#include "server/notify/context_left.hpp"
#include "server/notify/notifier.hpp"
#include "server/pushes/compose.hpp"
#include "server/pushes/forward.hpp"
#include "server/pushes/push_state.hpp"
#include "server/pushes/push_fixture.hpp"
#include "server/sessions/agent_panes.hpp"

namespace zenip::server::testing {
namespace {

// Only the last line with visible text is read, even when an earlier line holds a structured
// error. In the second case `agent_not_found` comes first and `plain text` after it, so the plain
// text becomes the message and both flags stay false.
TEST(TransportFailure, OnlyTheLastNonBlankLineCounts) {
  using herdr::TransportFailure;
  struct Case {
    std::string errors;
    TransportFailure expected;
  };
  // The expected values are the message, then the flag set for `pane_not_found` and
  // `tab_not_found`, then the flag set for `agent_blocked`. Code and message are read
  // independently: `tab_not_found` without a message still sets its flag and takes the fallback
  // text, while the numeric code 7 sets no flag but keeps its message `m`. Blank input gives the
  // fallback with both flags false.
  const std::vector<Case> cases{
      {"\n\n{\"error\":{\"code\":\"pane_not_found\",\"message\":\"gone\"}}\r\n  \n", {"gone", true, false}},
      {"{\"error\":{\"code\":\"agent_not_found\",\"message\":\"x\"}}\nplain text\n", {"plain text", false, false}},
      {"{\"error\":{\"code\":\"agent_blocked\",\"message\":\"dialog\"}}", {"dialog", false, true}},
      {"{\"error\":{\"code\":\"tab_not_found\"}}", {"default", true, false}},
      {"{\"error\":{\"code\":7,\"message\":\"m\"}}", {"m", false, false}},
      {"  \n \t\n", {"default", false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(herdr::read_transport_failure(c.errors, "default"), c.expected) << c.errors;
}

using HerdrStatus = PushFixture;

// A probe without an agent name asks about the agent attached to the session. It answers the
// caller and also writes what it learned into the session.
TEST_F(HerdrStatus, ProbeAnswersFromAgentGet) {
  attach("w1:p1");
  // Set after the attach, so that `working` in the session further down has to come from the
  // probe.
  status("w1:p1", "working");
  json::value answer = record::to_value(probe_answer(*driver.state, "s1", std::nullopt));
  EXPECT_EQ(answer.at("reachable"), true);
  EXPECT_EQ(answer.at("agent").at("status"), "working");
  EXPECT_EQ(answer.at("agent").at("title"), "claude in w1:p1");
  EXPECT_EQ(named(session(), "agent")->agent.status, "working");
  // A name that nobody in the session has is answered as unreachable with an error text, not
  // thrown. `gone` stays false because no pane was found missing.
  EXPECT_EQ(json::to_compact(record::to_value(probe_answer(*driver.state, "s1", std::string("nobody")))),
            R"({"reachable":false,"gone":false,"error":"no such agent is attached to this session"})");

  // With an empty config the program to start becomes `zenip-herdr-is-off`, which does not exist.
  // The failed start is reported with `gone` false, so it is not mistaken for a closed pane.
  zenip::testing::write_text(driver.home() / "config.toml", "");
  EXPECT_EQ(json::to_compact(record::to_value(probe_answer(*driver.state, "s1", std::nullopt))),
            R"({"reachable":false,"gone":false,"error":"zenip-herdr-is-off could not be started: No such file or directory"})");
}

// `gone` goes together with a change of state: the same call that reports the missing pane takes
// the agent out of the session, so a later lookup by its name finds nothing.
TEST_F(HerdrStatus, AProbeThatFindsThePaneGoneRetiresTheAgent) {
  attach("w1:p1");
  drop_scenario_file("w1:p1.status");
  EXPECT_EQ(json::to_compact(record::to_value(probe_answer(*driver.state, "s1", std::nullopt))),
            R"({"reachable":false,"gone":true,"error":"no pane w1:p1"})");
  EXPECT_EQ(named(session(), "agent"), nullptr);
}

TEST_F(HerdrStatus, ASilentHerdrIsReportedAsSuch) {
  attach("w1:p1");
  // Delays herdr's answer beyond the time the probe waits, so the error is the probe's own text
  // and not one read from herdr.
  scenario_file("w1:p1.sleep", "25");
  EXPECT_EQ(record::to_value(probe_answer(*driver.state, "s1", std::nullopt)).at("error"),
            "the transport did not answer in time");
}

TEST_F(HerdrStatus, RevealFocusesTheAgentsPane) {
  // With the desktop turned off, the attempt to raise the terminal is only written to
  // `desktop.log`, and the answer has no terminal name.
  zenip::testing::ScopedEnv no_desktop("ZENIP_NO_DESKTOP", "1");
  attach("w1:p1");
  EXPECT_EQ(json::to_compact(record::to_value(reveal_agent(*driver.state, "s1", std::string("agent")))),
            R"({"focused":true,"terminal":null,"raised":false})");
  // Focusing is the last thing asked of herdr, so no further herdr call may follow it in this
  // path.
  EXPECT_EQ(herdr_calls().back(), (std::vector<std::string>{"agent", "focus", "w1:p1"}));
  EXPECT_NE(zenip::testing::read_text(driver.home() / "desktop.log").find("raise terminal unknown\n"), std::string::npos);

  // A refused focus is not a missing pane: `agent_blocked` passes its message on, and the agent
  // must still be attached afterwards.
  scenario_file("w1:p1.focus-error", "{\"error\":{\"code\":\"agent_blocked\",\"message\":\"a dialog is open\"}}\n");
  EXPECT_EQ(json::to_compact(record::to_value(reveal_agent(*driver.state, "s1", std::string("agent")))),
            R"({"focused":false,"error":"a dialog is open"})");
  EXPECT_NE(named(session(), "agent"), nullptr);
  // Has to go before the next step, so that the failure there comes from the missing pane and not
  // from this scripted dialog.
  drop_scenario_file("w1:p1.focus-error");

  // A pane herdr no longer knows retires its agent.
  drop_scenario_file("w1:p1.status");
  EXPECT_EQ(json::to_compact(record::to_value(reveal_agent(*driver.state, "s1", std::string("agent")))),
            R"({"focused":false,"error":"no pane w1:p1"})");
  EXPECT_EQ(named(session(), "agent"), nullptr);
}

// With a desktop, the terminal application around herdr (from `ps`) is kept in the
// agent's identity and answered.
TEST_F(HerdrStatus, RevealKeepsTheTerminalApplicationFound) {
  zenip::testing::ScopedEnv desktop("ZENIP_NO_DESKTOP", nullptr);
  const auto ps = scenario_dir() / "bin" / "ps";
  // Each row is process id, parent id, terminal and command. Going up from `herdr` (12) leads to
  // `-bash` (11), then `my-term` (10), then `systemd` (1); `my-term` is the one that the desktop
  // entry below starts.
  zenip::testing::write_text(ps, "#!/bin/sh\nprintf '%s\\n' '1 0 ? systemd' '10 1 ? my-term' '11 10 pts/0 -bash' "
                                 "'12 11 pts/0 herdr'\n");
  std::filesystem::permissions(ps, std::filesystem::perms::owner_all);
  // The stub's folder comes first so that its `ps` is found before the system's, while the other
  // tools on the path stay reachable.
  zenip::testing::ScopedEnv path("PATH", ps.parent_path().string() + ":" + std::getenv("PATH"));
  const auto data = scenario_dir() / "data";
  const auto entry = data / "applications" / "org.example.MyTerm.desktop";
  // The program in `Exec` matches the `my-term` process, and `Name` supplies the `My Term` that is
  // answered and stored.
  zenip::testing::write_text(entry, "[Desktop Entry]\nType=Application\nName=My Term\nExec=/usr/bin/my-term\n");
  zenip::testing::ScopedEnv data_home("XDG_DATA_HOME", data.string());
  // Points at a folder this test does not create, so applications installed on the machine cannot
  // take part in the match.
  zenip::testing::ScopedEnv data_dirs("XDG_DATA_DIRS", (scenario_dir() / "none").string());
  attach("w1:p1");
  EXPECT_EQ(json::to_compact(record::to_value(reveal_agent(*driver.state, "s1", std::string("agent")))),
            R"({"focused":true,"terminal":"My Term","raised":false})");
  EXPECT_EQ(named(session(), "agent")->agent.terminal, "My Term");
  // Besides the display name, the path of the matching desktop entry is kept.
  EXPECT_EQ(named(session(), "agent")->agent.terminal_bundle, entry);
}

// Forwarding has two steps: `handle_agent_forward` works out what goes to whom, and
// `deliver_forward` types it into the pane and fills in the outcome. The second half shows that a
// refusal by herdr ends up in that outcome.
TEST_F(HerdrStatus, ForwardTypesTheLineAndSaysItWasDelivered) {
  attach("w1:p1");
  // The receiver is put straight into the store, with `w1:p2` as its own pane. It is marked as
  // briefed, and the prompt expected below is the bare forwarded line.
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
  status("w1:p2", "idle");
  // The caller's identity is empty here, yet the typed line still names `agent` as the one who
  // passed the message on.
  ForwardResult forward = handle_agent_forward(*driver.state, "c1", "docs", model::AgentIdentity{});
  json::value answer = record::to_value(pushes::deliver_forward(*driver.state, forward));
  EXPECT_EQ(json::to_compact(answer),
            R"({"forwarded":"c1","to":"docs","for_subagent":null,"delivered":true,"held":false,"error":null})");
  ASSERT_EQ(prompts().size(), 1u);
  EXPECT_EQ(prompts()[0], "zenip \u00B7 work \u00B7 c1 in conversation without a title, context: the whole book, "
                          "passed on to you by agent: Please look at the intro");

  // herdr's refusal does not throw: the answer has `delivered` false and carries the message
  // `refused`.
  scenario_file("w1:p2.prompt-error", "{\"error\":{\"code\":\"x\",\"message\":\"refused\"}}");
  answer = record::to_value(pushes::deliver_forward(*driver.state, handle_agent_forward(*driver.state, "c1", "docs", {})));
  EXPECT_EQ(answer.at("delivered"), false);
  EXPECT_EQ(answer.at("error"), "refused");
}

// Releasing works once per held message. The handler marks the notices and returns what to push,
// `compose_push` then types it, and a second release finds nothing left.
TEST_F(HerdrStatus, DeliverReleasesHeldRepliesWithTheNote) {
  model::SessionAttachParams params;
  params.thread = "c1";
  attach("w1:p1", params);
  // A known thread with nothing held and an unknown thread both fail, each with its own message.
  EXPECT_EQ(failure([&] { pushes::handle_comment_deliver(*driver.state, "c1"); }),
            "thread `c1` holds no message back");
  EXPECT_EQ(failure([&] { pushes::handle_comment_deliver(*driver.state, "c9"); }), "unknown comment `c9`");
  // A held reply consists of two records: the reply itself and a `withheld` notice whose `message`
  // is the reply's id. Both are needed for each of `r1` and `r2`, since the notice is what marks
  // the reply as held.
  commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
    model::Comment& c = *thread_in_store(store, "c1");
    for (const char* id : {"r1", "r2"}) {
      model::Reply reply;
      reply.id = id;
      reply.author = model::Author::agent;
      reply.collaborator = "docs";
      reply.to = {"agent"};
      reply.body = std::string("held ") + id;
      c.replies.push_back(reply);
      model::Notice held;
      held.kind = model::NoticeKind::withheld;
      held.agent = "docs";
      held.message = id;
      c.notices.push_back(held);
    }
  });
  pushes::Delivered delivered = pushes::handle_comment_deliver(*driver.state, "c1");
  ASSERT_EQ(delivered.pushes.size(), 2u);
  // The returned thread already shows the release. Notices of other kinds are passed over, as
  // releasing concerns only the withheld ones.
  for (const auto& notice : delivered.thread.notices) {
    if (notice.kind == model::NoticeKind::withheld) {
      EXPECT_TRUE(notice.released);
    }
  }
  // Both replies go into one prompt, and the note passed here supplies the words in brackets about
  // the human having delivered them anyway.
  pushes::compose_push(*driver.state, "s1", delivered.pushes, pushes::delivered_anyway_note);
  ASSERT_EQ(prompts().size(), 1u);
  EXPECT_NE(prompts()[0].find("c1 reply in conversation without a title from docs (written to you; held back after "
                              "agents went back and forth, the human delivered it anyway): held r1\n"),
            std::string::npos)
      << prompts()[0];
  // The notices are still in the thread, but once released they no longer count as held.
  EXPECT_EQ(failure([&] { pushes::handle_comment_deliver(*driver.state, "c1"); }),
            "thread `c1` holds no message back");
}

// herdr's answer for the pane, tick after tick: a state it names is the agent's; an
// agent it names without a state (or with a state this system does not know) has none,
// not the one reported before it.
TEST_F(HerdrStatus, AnAgentHerdrNamesWithoutAStateHasNone) {
  attach("w1:p1");
  notify::NotifierTicks ticks;
  const std::string without = R"({"result":{"agent":{"agent":"claude","name":"claude"}}})";
  // `stored` is the text kept as herdr gave it and `state` is its typed meaning. They can differ:
  // `unknown` is kept as text but has no typed state.
  struct Case {
    std::optional<std::string> status;  // none: the answer without `agent_status`
    std::optional<std::string> stored;
    std::optional<model::AgentState> state;
  };
  // The order matters: the case without a status follows `idle` and `unknown` follows `working`,
  // so a value left over from the tick before would show.
  const std::vector<Case> cases{
      {"idle", "idle", model::AgentState::idle},
      {std::nullopt, std::nullopt, std::nullopt},
      {"working", "working", model::AgentState::working},
      {"unknown", "unknown", std::nullopt},
      {"idle", "idle", model::AgentState::idle},
  };
  for (const auto& c : cases) {
    if (c.status) {
      // Removes the complete answer written by an earlier case, so that the plain status file
      // decides again.
      drop_scenario_file("w1:p1.json");
      status("w1:p1", *c.status);
    } else {
      scenario_file("w1:p1.json", without);
    }
    notify::notifier_tick(*driver.state, ticks);
    // The session is held in a local for as long as the pointer from `named` is in use.
    const model::Session after = session();
    const auto* agent = named(after, "agent");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->agent.status, c.stored) << c.status.value_or("(none)");
    EXPECT_EQ(agent->state, c.state) << c.status.value_or("(none)");
  }
  // An answer that names no agent at all says nothing of its state: the last one stays.
  scenario_file("w1:p1.json", R"({"result":{}})");
  notify::notifier_tick(*driver.state, ticks);
  EXPECT_EQ(named(session(), "agent")->agent.status, "idle");
}

// Builds Claude transcripts in a temporary config folder, so that the remaining context can be
// worked out from known token counts without touching the user's own files.
class ContextLeft : public PushFixture {
 protected:
  std::filesystem::path transcript(const std::string& session, const std::string& lines) {
    auto path = config_.path() / "projects" / "-repo" / (session + ".jsonl");
    zenip::testing::write_text(path, lines);
    return path;
  }
  // One assistant answer as a transcript line, ending in a newline so that calls can be joined
  // into a longer transcript. All tokens are counted as plain input, none as cache reads.
  static std::string usage_line(std::uint64_t tokens, const std::string& model = "claude-opus") {
    return R"({"type":"assistant","message":{"model":")" + model + R"(","usage":{"input_tokens":)" +
           std::to_string(tokens) + R"(,"cache_read_input_tokens":0}}})" "\n";
  }
  model::Collaborator claude(std::string session_id) {
    model::Collaborator c;
    c.name = "agent";
    c.agent.session = std::move(session_id);
    return c;
  }
  zenip::testing::TempDir config_;
  // Must stay below `config_`: members are initialised in the order of declaration, and this one
  // needs the folder's path.
  zenip::testing::ScopedEnv config_env_{"CLAUDE_CONFIG_DIR", config_.path().string()};
};

TEST_F(ContextLeft, FromTheTranscriptsLastAnswerWithTokens) {
  // The last line has no usage and the one before it has zero tokens, so the first line counts:
  // 150000 of 200000 used leaves 25 percent.
  transcript("abc-1", usage_line(150000) + usage_line(0) + "{\"type\":\"user\"}\n");
  EXPECT_EQ(notify::read_claude_context_usage(claude("abc-1")), 25);
  // More than 200000 tokens cannot fit the smaller window, so 1000000 is assumed: 300000 used
  // leaves 70 percent.
  transcript("abc-2", usage_line(300000));
  EXPECT_EQ(notify::read_claude_context_usage(claude("abc-2")), 70);
  // Half a percent is left of 200000, and it is reported as 0, not rounded up to 1.
  transcript("abc-3", usage_line(199000));
  EXPECT_EQ(notify::read_claude_context_usage(claude("abc-3")), 0);
  // The `[1m]` in the model name selects the window of 1000000 even at a low count: 100000 used
  // leaves 90 percent, where 200000 would give 50.
  transcript("abc-4", usage_line(100000, "opus[1m]"));
  EXPECT_EQ(notify::read_claude_context_usage(claude("abc-4")), 90);
  model::Collaborator other = claude("abc-1");
  // The transcript of `abc-1` is still there, but an agent of another kind gets no value from it.
  other.agent.kind = "opencode";
  EXPECT_EQ(notify::read_claude_context_usage(other), std::nullopt);
}

TEST_F(ContextLeft, SessionAndSubagentIdsCannotLeaveTheConfigFolder) {
  zenip::testing::write_text(config_.path() / "projects" / "secret.jsonl", usage_line(150000));
  EXPECT_EQ(agent::find_claude_transcript("../secret"), std::nullopt);
  EXPECT_EQ(notify::read_claude_context_usage(claude("../secret")), std::nullopt);
  auto main = transcript("abc-5", usage_line(10000));
  // A subagent's transcript lies in a folder named after its parent's session. Its 100000 tokens
  // give the 50 expected below; the parent's own 10000 would give 95.
  zenip::testing::write_text(main.parent_path() / "abc-5" / "subagents" / "agent-x1.jsonl", usage_line(100000));
  model::Collaborator sub = claude("abc-5");
  sub.role = model::Role::subagent;
  sub.subagent_id = "x1";
  EXPECT_EQ(notify::read_claude_context_usage(sub), 50);
  sub.subagent_id = "../../../projects/-repo/abc-5";
  EXPECT_EQ(notify::read_claude_context_usage(sub), std::nullopt);
}

// Letter case does not matter, and words may stand between `left` and the number. The word
// `context` and a number are both required, and 120% is not taken as a value: the 35 from the line
// before it is the answer.
TEST_F(ContextLeft, FromTheScreen) {
  EXPECT_EQ(notify::context_left_from_screen("build ok\nContext left until auto-compact: 12%\n"), 12);
  EXPECT_EQ(notify::context_left_from_screen("context left 35%\nContext: 120% left\n"), 35);
  EXPECT_EQ(notify::context_left_from_screen("Remaining context 7%"), 7);
  EXPECT_EQ(notify::context_left_from_screen("remaining: 7%"), std::nullopt);
  EXPECT_EQ(notify::context_left_from_screen("context left %"), std::nullopt);
}

// For an agent that is not Claude, one tick takes the number from the pane's screen and stores it
// in the session.
TEST_F(ContextLeft, TheNotifierStoresWhatItReads) {
  model::SessionAttachParams params;
  params.agent_info.kind = "opencode";
  params.name = "agent";
  attach("w1:p1", params);
  scenario_file("w1:p1.screen", "opencode\nContext left until auto-compact: 12%\n");
  notify::NotifierTicks ticks;
  notify::notifier_tick(*driver.state, ticks);
  const model::Session after = session();
  ASSERT_NE(named(after, "agent"), nullptr);
  EXPECT_EQ(named(after, "agent")->context_left, 12);
}

// The same tick for an agent with a Claude session id: no screen is scripted here, and the 25
// comes from the transcript's 150000 tokens of 200000.
TEST_F(ContextLeft, AClaudeAgentsTranscriptIsStored) {
  model::SessionAttachParams params;
  params.agent_info.session = "abc-6";
  params.name = "agent";
  attach("w1:p1", params);
  transcript("abc-6", usage_line(150000));
  notify::NotifierTicks ticks;
  notify::notifier_tick(*driver.state, ticks);
  const model::Session after = session();
  ASSERT_NE(named(after, "agent"), nullptr);
  EXPECT_EQ(named(after, "agent")->context_left, 25);
}

}  // namespace
}  // namespace zenip::server::testing
