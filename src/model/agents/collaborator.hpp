#pragma once
// The agents working in a session: one `Collaborator` per agent, in the order they
// joined, kept a while after they left. Other records name an agent by its
// collaborator's `name`, unique among the collaborators that have not left.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/shared/agent.hpp"
#include "model/agents/control.hpp"
#include "model/shared/permission.hpp"

namespace zenip::model {

// The session's main agent, an agent working for another one on a task, or an
// assistant agent run inside a collaborator's turn.
enum class Role { lead, delegate, subagent };
const record::Enum& describe(record::Tag<Role>);

// What the agent does now as the server sees it; none: nothing is known.
enum class AgentState { working, asking, done, idle };
const record::Enum& describe(record::Tag<AgentState>);

// The state an identity's herdr status gives a collaborator: working, blocked
// (asking), done or idle (idle); none for any other status.
std::optional<AgentState> state_from_status(const std::optional<std::string>& status);

struct Collaborator {
  ZENIP_RECORD_MEMBERS(Collaborator);
  std::string name;
  Role role = Role::lead;
  std::optional<std::string> parent;  // the collaborator it works for
  AgentIdentity agent;                // written `{}` when nothing is known
  std::optional<Notifier> channel;    // how pushes reach it; gone once it left
  std::optional<std::string> task;
  std::optional<std::string> thread;  // the conversation it works in
  std::optional<std::filesystem::path> worktree;
  std::optional<std::string> subagent_id;  // the agent tool's own id of a subagent
  std::optional<AgentState> state;
  std::optional<time::Timestamp> state_since;
  std::optional<time::Timestamp> starting;
  std::optional<time::Timestamp> woke_at;
  std::optional<time::Timestamp> active_at;
  std::optional<std::string> active_by;
  std::optional<std::uint8_t> context_left;  // percent of the context window still free
  std::string color;                         // one of `collaborator_palette`
  bool ephemeral = false;
  bool wrote = false;  // has acted in the session as this collaborator
  time::Timestamp joined_at;
  std::optional<time::Timestamp> left_at;
  std::optional<PermissionRequest> request;
  std::optional<std::string> asking_in;
  std::optional<time::Timestamp> done_here;
  std::optional<time::Timestamp> done_here_told;
  Control control;  // left out when empty
  bool operator==(const Collaborator&) const;
};
const record::Struct& describe(record::Tag<Collaborator>);

// The colours that mark collaborators in the pages, in palette order.
inline constexpr std::array<std::string_view, 10> collaborator_palette = {
    "#DC2626", "#EA580C", "#CA8A04", "#65A30D", "#059669", "#0D9488", "#0284C7", "#4F46E5", "#9333EA", "#DB2777"};

// The colour a new collaborator named `name` gets: from the palette position of the
// name's FNV-1a 32-bit hash modulo 10, the first colour forward (wrapping around)
// that no collaborator of another name that has not left holds; when all are held,
// the one at that position.
std::string pick_collaborator_color(std::string_view name, const std::vector<Collaborator>& collaborators);

// The first collaborator named `name` that has not left, else the last one of that
// name; none when nobody bears it.
const Collaborator* collaborator_named(const std::vector<Collaborator>& collaborators, std::string_view name);

// The name a new collaborator gets: `wanted` when no collaborator that has not left
// bears it, else `wanted-2`, `wanted-3`, ..., the first one free.
std::string unique_collaborator_name(std::string_view wanted, const std::vector<Collaborator>& collaborators);

}  // namespace zenip::model

// Their codecs are made in model/agents/collaborator.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Role);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentState);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Collaborator);
