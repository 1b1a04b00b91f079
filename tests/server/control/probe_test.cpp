// Asking herdr about an agent before it is controlled, in a server state without the
// notifier (every herdr run logged is one the code under test made): a switch looks
// a Claude Code agent whose own session is not known up again after one `agent get`,
// `agent.controls` starts one background probe per agent and run, and the notifier's
// tick stores the settings an OpenCode agent's status line shows.
#include <gtest/gtest.h>

#include "server/control/agent_control.hpp"
#include "server/control/capabilities.hpp"
#include "server/features.hpp"
#include "server/notify/notifier.hpp"
#include "server/pushes/push_fixture.hpp"

namespace zenip::server::testing {
namespace {

using Probe = PushFixture;

model::ControlParams set_model(const std::string& name, const std::string& model) {
  model::ControlParams params;
  params.name = name;
  params.action = "set";
  params.model = model;
  return params;
}

TEST_F(Probe, OnlyAClaudeCodeAgentWithAPaneAndNoSessionNeedsIt) {
  model::Collaborator base;
  base.name = "agent";
  base.channel = model::Notifier{};
  base.channel->target = "w1:p1";
  struct Case {
    std::string what;
    std::function<void(model::Collaborator&)> change;
    bool needs;
  };
  const std::vector<Case> cases{
      {"Claude Code without a session", [](model::Collaborator&) {}, true},
      {"kind Claude in another case", [](model::Collaborator& c) { c.agent.kind = "Claude"; }, true},
      {"its session known", [](model::Collaborator& c) { c.agent.session = "s-1"; }, false},
      {"an empty session known", [](model::Collaborator& c) { c.agent.session = ""; }, false},
      {"opencode", [](model::Collaborator& c) { c.agent.kind = "opencode"; }, false},
      {"a subagent", [](model::Collaborator& c) { c.role = model::Role::subagent; }, false},
      {"no channel", [](model::Collaborator& c) { c.channel.reset(); }, false},
      {"no channel, a pane", [](model::Collaborator& c) {
         c.channel.reset();
         c.agent.pane = "w1:p1";
       }, false},
  };
  for (const auto& c : cases) {
    model::Collaborator agent = base;
    c.change(agent);
    EXPECT_EQ(control::lacks_claude_session(agent), c.needs) << c.what;
  }
}

// herdr says the agent works and names its session: the switch waits for the turn's
// end instead of typing into a busy agent, and the session is kept.
TEST_F(Probe, ASwitchAsksHerdrOnceAndActsOnWhatItSays) {
  attach("w1:p1");
  ASSERT_EQ(named(session(), "agent")->agent.session, std::nullopt);
  scenario_file("w1:p1.json",
                R"({"result":{"agent":{"agent":"claude","agent_status":"working","agent_session":{"value":"s-7"}}}})");
  const model::ControlResult result =
      control::handle_agent_control_request(*driver.state, "s1", set_model("agent", "opus"));
  EXPECT_EQ(result.outcome, "pending");
  EXPECT_EQ(herdr_calls(), (std::vector<std::vector<std::string>>{{"agent", "get", "w1:p1"}}));
  const model::Session after = session();
  EXPECT_EQ(named(after, "agent")->agent.session, "s-7");
  EXPECT_EQ(named(after, "agent")->agent.status, "working");

  // Known now: the next lookup asks herdr nothing.
  control::handle_agent_control_request(*driver.state, "s1", set_model("agent", "haiku"));
  EXPECT_EQ(herdr_calls().size(), 1u);
}

TEST_F(Probe, WhatCanBeSwitchedStartsOneBackgroundProbePerAgentAndRun) {
  attach("w1:p1");
  std::vector<std::pair<std::string, std::string>> started;
  const control::BackgroundProbe probe = [&](const std::string& session_id, const std::string& name) {
    started.emplace_back(session_id, name);
  };
  // herdr names no session: the agent still needs a probe, but gets no second one.
  control::agent_controls(*driver.state, "s1", "agent", probe);
  control::agent_controls(*driver.state, "s1", "agent", probe);
  EXPECT_EQ(started, (std::vector<std::pair<std::string, std::string>>{{"s1", "agent"}}));
  EXPECT_TRUE(herdr_calls().empty()) << "the answer does not wait for the probe";

  model::SessionAttachParams known;
  known.agent_info.session = "s-2";
  known.name = "other";
  attach("w1:p2", known);
  control::agent_controls(*driver.state, "s1", "other", probe);
  EXPECT_EQ(started.size(), 1u);
}

// OpenCode's status line names its model and variant; the tick stores them as the
// agent's settings, once (the record changes only when they differ).
TEST_F(Probe, TheNotifierStoresTheSettingsOpenCodeShows) {
  {
    auto& catalog = driver.state->features().agent_catalog;
    std::unique_lock write(catalog.lock);
    catalog.opencode_models = {{"opencode/big-pickle", "Big Pickle", {"high", "max"}}};
  }
  model::SessionAttachParams params;
  params.agent_info.kind = "opencode";
  params.name = "helper";
  attach("w1:p1", params);
  scenario_file("w1:p1.screen", "opencode\n\n┃  Build · Big Pickle · max\n");
  driver.received();
  notify::NotifierTicks ticks;
  notify::notifier_tick(*driver.state, ticks);
  const model::Session after = session();
  ASSERT_NE(named(after, "helper"), nullptr);
  EXPECT_EQ(named(after, "helper")->control.settings,
            (model::Settings{"opencode/big-pickle", "max", std::nullopt}));
  EXPECT_EQ(named(after, "helper")->control.switched_at, std::nullopt);  // seen, not switched
  std::size_t updates = 0;
  for (const auto& event : driver.received()) updates += std::holds_alternative<model::SessionUpdated>(event.payload);
  EXPECT_GE(updates, 1u);

  notify::notifier_tick(*driver.state, ticks);
  for (const auto& event : driver.received()) {
    EXPECT_FALSE(std::holds_alternative<model::SessionUpdated>(event.payload)) << "stored again";
  }
}

}  // namespace
}  // namespace zenip::server::testing
