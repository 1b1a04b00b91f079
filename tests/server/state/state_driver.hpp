/*
 * Runs a server state out of a temporary folder and lets a test see what it broadcasts.
 * Construction points the environment at that folder, builds the state on a file in it and then
 * subscribes, so events sent from then on reach the receiver. A commit goes through
 * commit_state_events and then drains the receiver. Small helpers build payloads and reduce events
 * to their sequence numbers.
 */
#pragma once
// A server state on a temporary ZENIP_HOME, with a receiver subscribed to its change
// events, for the state's tests.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/events/event.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"
#include "server/async/broadcast.hpp"

namespace zenip::server::testing {

class StateDriver {
 public:
  StateDriver() : env_("ZENIP_HOME", home_.path().string()), state(new_server_state(home_ / "state.json")) {}

  // Commits the payloads as one change and gives them as broadcast.
  std::vector<model::Event> commit(std::vector<model::EventPayload> payloads,
                                   std::optional<std::string> session = std::nullopt,
                                   std::optional<std::string> document = std::nullopt) {
    commit_state_events(*state, [&](Store&, ChangeList& changes) {
      for (auto& payload : payloads) changes.push(session, document, std::move(payload));
    });
    // Empties the whole queue, so announcements still waiting from before this commit come back in
    // front of its own events.
    return received();
  }

  // Every event broadcast since the last call.
  std::vector<model::Event> received() {
    std::vector<model::Event> events;
    while (auto got = receiver.try_receive()) {
      if (got->value) events.push_back(*got->value);
    }
    return events;
  }

  std::filesystem::path state_file() const { return home_ / "state.json"; }
  std::optional<std::string> file_text() const {
    if (!std::filesystem::exists(state_file())) return std::nullopt;
    return zenip::testing::read_text(state_file());
  }
  const std::filesystem::path& home() const { return home_.path(); }

 private:
  // Members are built in declaration order: the folder has to exist before env_ names it, env_
  // before the state is created, and the state before its events can be subscribed to.
  zenip::testing::TempDir home_;
  zenip::testing::ScopedEnv env_;

 public:
  std::shared_ptr<ServerState> state;
  async::Broadcast<model::Event>::Receiver receiver = state->events->subscribe();
};

inline std::vector<std::uint64_t> seqs_of(const std::vector<model::Event>& events) {
  std::vector<std::uint64_t> seqs;
  for (const auto& e : events) seqs.push_back(e.seq);
  return seqs;
}

inline model::PageEdited page_edited(std::string page = "intro") { return model::PageEdited{std::move(page), {}}; }
inline model::AgentStatus agent_status() { return model::AgentStatus{"working", std::nullopt}; }

}  // namespace zenip::server::testing
