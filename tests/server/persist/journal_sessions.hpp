#pragma once
// The journal's tests on a state of their own: a state as the server runs it, a commit
// of one session answered as saved or not, and the sessions a restart would find.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "core/error.hpp"
#include "server/persist/ids.hpp"
#include "server/persist/journal_file.hpp"
#include "server/persist/load.hpp"
#include "server/state/commit.hpp"
#include "server/state/journal.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"

namespace zenip::server::persist::testing {

// A state as the server runs it: the journal on, commits leaving full saves to the saver.
inline std::shared_ptr<ServerState> running_state(const std::filesystem::path& home) {
  auto state = new_server_state(home / "state.json");
  state->start_journal();
  state->saver_running = true;
  return state;
}

// One commit adding a session named `name`, not waiting for the journal (before the
// journal runs, the commit itself saves the store).
inline void commit_session(ServerState& state, const std::string& name) {
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session session;
    session.id = mint_id(store.counters, IdKind::session);
    session.name = name;
    store.sessions.push_back(session);
    changes.push(session.id, std::nullopt, model::SessionClosed{});
  });
}

// One commit adding a session named `name`; whether it was answered as saved, and
// the error it was answered with otherwise.
inline bool add_session(ServerState& state, const std::string& name, std::string* error = nullptr) {
  commit_session(state, name);
  try {
    state.journal()->wait_durable_blocking(state.commits.load());
    return true;
  } catch (const Error& failure) {
    if (error) *error = failure.message();
    return false;
  }
}

// The sessions a restart would find now: the home's files copied (as a kill leaves
// them) and loaded with the journal replayed, which must find no damage.
inline std::set<std::string> sessions_after_restart(const std::filesystem::path& home, bool journal_only_whole = true) {
  zenip::testing::TempDir copy;
  for (const char* name : {"state.json", "state.journal"}) {
    if (std::filesystem::exists(home / name)) std::filesystem::copy_file(home / name, copy / name);
  }
  Store store = load_store(copy / "state.json");
  const Replay replay = replay_journal(copy / "state.json", store);
  if (journal_only_whole) {
    EXPECT_FALSE(replay.kept_aside) << replay.damage;
  }
  std::set<std::string> names;
  for (const auto& session : store.sessions) names.insert(session.name);
  return names;
}

}  // namespace zenip::server::persist::testing
