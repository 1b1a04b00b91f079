#pragma once
// The agents of a session as a register: an agent registers a delegate it started in
// a pane of its own (`agent.add`), the roster is listed (`agent.list`), an agent is
// ended with its subagents (`agent.remove`, also behind `session.detach` and a pane
// that is gone), and a thread is given to an agent that has none (`agent.assign`).
//
// Every check that can fail runs before the commit step; a failure changes nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/agent.hpp"
#include "model/sessions/session.hpp"
#include "server/sessions/sessions.hpp"

namespace zenip::server {

class ServerState;

struct AgentAdd {
  std::string name;
  model::AgentIdentity caller;  // becomes the parent when it is an agent of the session
  model::AgentIdentity agent;   // the new agent's identity; carries its pane
  std::optional<std::string> task;
  std::optional<std::string> thread;
  std::optional<std::filesystem::path> worktree;  // absolute
};

struct AgentAdded {
  SessionResult session;
  std::string name;  // as stored, unique in the session
};

// Fails "unknown thread `<id>`" or "thread `<id>` belongs to another session". Takes the lock.
void check_thread_of_session(ServerState& state, std::string_view session_id, std::string_view thread_id);

// The session of a named agent: the named session, else the one live session with an
// active agent of that name ("no live session has an active agent named `<name>`",
// "several sessions have an agent named `<name>`, name the session with --session").
std::string session_of_agent_name(ServerState& state, const std::optional<std::string>& session,
                                  std::string_view name);

// Runs git for the worktree check: call it on the blocking pool.
AgentAdded handle_agent_add(ServerState& state, std::string_view session_text, AgentAdd add);
std::vector<model::Collaborator> handle_agent_list(ServerState& state, std::string_view session_text);
SessionResult handle_agent_remove(ServerState& state, std::string_view session_id, std::string_view name);
void handle_agent_assign(ServerState& state, std::string_view session_id, std::string_view name,
                         std::string_view thread_id);

// The first active agent of that name in the session, else the last of that name (a copy).
std::optional<model::Collaborator> session_agent_by_name(ServerState& state, std::string_view session_id,
                                                         std::string_view name);

// The active agent of that name in the session (a copy); none when it has ended.
std::optional<model::Collaborator> active_session_agent(ServerState& state, std::string_view session_id,
                                                        std::string_view name);

}  // namespace zenip::server
