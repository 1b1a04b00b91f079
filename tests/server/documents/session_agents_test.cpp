// Reaching a session's agents through their collaborators, on a real server state:
// names, leads, subagents reached through the agent they work for, and the answers of
// probing and revealing while no terminal transport is driven.
#include <gtest/gtest.h>

#include "core/record.hpp"

#include "server/state/server_state.hpp"
#include "server/sessions/agent_status.hpp"
#include "server/sessions/agent_panes.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

// Puts one session of five collaborators into a fresh server state and asks, name by name, which
// collaborator an agent is reached through. The builder gives a collaborator a channel only when a
// pane is passed, so one without a pane can be reached only through its parent. The same state
// then serves the reveal and probe calls, whose answers are compared as exact compact JSON.
model::Collaborator collaborator(std::string name, model::Role role, std::optional<std::string> parent,
                                 std::optional<std::string> pane, bool left = false) {
  model::Collaborator c;
  c.name = std::move(name);
  c.role = role;
  c.parent = std::move(parent);
  if (pane) {
    c.channel.emplace();
    c.channel->target = *pane;
    c.agent.pane = pane;
  }
  if (left) c.left_at = time::Timestamp::from_unix(1);
  return c;
}

TEST(SessionAgents, AgentsAreReachedThroughTheCollaboratorThatCarriesTheirPushes) {
  zenip::testing::TempDir dir;
  zenip::testing::ScopedEnv home("ZENIP_HOME", dir.path().string());  // herdr off: no config.toml
  auto state = new_server_state(dir / "state.json");
  {
    // The block ends the store handle's life before the calls below use the same state.
    auto store = state->lock_store();
    model::Session session;
    session.id = "s1";
    // The departed lead stands first and has a pane, so picking the first lead without looking at
    // `left_at` would fail the unnamed case. `lost` names a parent that is not in the session and
    // `loop` names itself: following parents has to end there without a result.
    session.collaborators = {
        collaborator("old", model::Role::lead, std::nullopt, "w1:p1", true),
        collaborator("lead", model::Role::lead, std::nullopt, "w1:p2"),
        collaborator("helper", model::Role::subagent, "lead", std::nullopt),
        collaborator("lost", model::Role::subagent, "nobody", std::nullopt),
        collaborator("loop", model::Role::subagent, "loop", std::nullopt),
    };
    store->sessions.push_back(session);
  }
  struct Case {
    std::optional<std::string> name;
    std::optional<std::string> reached;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "lead"}, {"lead", "lead"}, {"helper", "lead"}, {"old", std::nullopt},
      {"lost", std::nullopt}, {"loop", std::nullopt}, {"nobody", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.value_or("(none)"));
    auto reached = reaching_collaborator(*state, "s1", c.name);
    EXPECT_EQ(reached ? std::optional(reached->name) : std::nullopt, c.reached);
    if (reached) {
      EXPECT_EQ(reached->channel.agent.pane, "w1:p2");
    }
  }
  EXPECT_FALSE(reaching_collaborator(*state, "s9", std::nullopt));

  EXPECT_EQ(json::to_compact(record::to_value(reveal_agent(*state, "s1", std::string("nobody")))),
            R"({"focused":false,"error":"no such agent is attached to this session"})");
  // `helper` resolves to `lead` first, so this call gets as far as the failed start, unlike the
  // unknown name above.
  EXPECT_EQ(json::to_compact(record::to_value(reveal_agent(*state, "s1", std::string("helper")))),
            R"({"focused":false,"error":"zenip-herdr-is-off could not be started: No such file or directory"})");
  // A failed start leaves `gone` false: it is no proof that the agent has ended.
  EXPECT_EQ(json::to_compact(record::to_value(probe_answer(*state, "s1", std::nullopt))),
            R"({"reachable":false,"gone":false,"error":"zenip-herdr-is-off could not be started: No such file or directory"})");
}

}  // namespace
}  // namespace zenip::server
