/*
 * Applies what agent tools report to the collaborators in the store. `agent_hook` reads the
 * loosely typed input and routes it by event to a handler. A handler first finds the reporting
 * agent, keeping copies of its session id and name, and then makes its change in a commit of its
 * own. Since the agent can leave between the two steps, the commit looks the record up again and
 * does nothing when it is gone. A session event is queued only when something visible changed.
 */
#include "server/agent_feature/agent_hooks.hpp"

#include <cmath>
#include <fmt/format.h>

#include "core/error.hpp"
#include "server/sessions/agent_names.hpp"
#include "server/permissions/requests.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/threads/thread_store.hpp"
#include "server/documents/recent_writes.hpp"

namespace zenip::server {
namespace {

// The least time between two activity marks of one agent, so that a burst of tool calls does not
// send an event for each call.
constexpr std::int64_t activity_mark_seconds = 30;

// Holds copies, not pointers into the store, because it is used after the lock is released.
struct FoundAgent {
  std::string session_id;
  std::string name;
};

// The caller's collaborator in the first live session that has one. Takes the lock.
std::optional<FoundAgent> hooked_agent(ServerState& state, const model::AgentIdentity& caller) {
  auto store = state.lock_store();
  for (const auto& session : store->sessions) {
    if (session.closed) continue;
    if (const auto* c = find_agent_collaborator(session, caller)) return FoundAgent{session.id, c->name};
  }
  return std::nullopt;
}

// Whole seconds from `from` to `to`; negative when the clock went back.
std::int64_t whole_seconds_between(time::Timestamp from, time::Timestamp to) {
  // The nanoseconds are joined in before dividing: from 1.9 s to 3.1 s is 1, where the seconds
  // alone would say 2. The division cuts toward zero, so a step back of under a second gives 0.
  std::int64_t nanos = (to.seconds - from.seconds) * 1'000'000'000 + (static_cast<std::int64_t>(to.nanos) - from.nanos);
  return nanos / 1'000'000'000;
}

// A member of the hook input when it is a string.
std::optional<std::string> input_text(const json::value& input, std::string_view key) {
  const json::object* object = input.if_object();
  if (object == nullptr) return std::nullopt;
  const json::value* member = object->if_contains(key);
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return std::string(member->get_string());
}

// Lets an empty string count as a missing one, so that callers can fall back on a default.
std::optional<std::string> non_empty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

// A JSON integer can be held as signed or unsigned, so both are read. A negative number, a
// fraction such as 1.5 or a string such as "12" gives none.
std::optional<std::uint64_t> input_count(const json::value& input, std::string_view key) {
  const json::object* object = input.if_object();
  if (object == nullptr) return std::nullopt;
  const json::value* member = object->if_contains(key);
  if (member == nullptr) return std::nullopt;
  if (member->is_uint64()) return member->get_uint64();
  if (member->is_int64() && member->get_int64() >= 0) return static_cast<std::uint64_t>(member->get_int64());
  return std::nullopt;
}

// The file a tool wrote: tool_input's file_path, else its notebook_path.
std::optional<std::string> written_file(const json::value& input) {
  const json::object* object = input.if_object();
  const json::value* tool_input = object ? object->if_contains("tool_input") : nullptr;
  if (tool_input == nullptr) return std::nullopt;
  if (auto path = input_text(*tool_input, "file_path")) return path;
  return input_text(*tool_input, "notebook_path");
}

// The caller with the tool's session id filled in where it carries none.
model::AgentIdentity caller_with_session(model::AgentIdentity caller, const json::value& input, bool non_empty_only) {
  // A session id the caller already carries wins over the input's. `non_empty_only` decides
  // whether an empty `session_id` counts as absent or is taken as it is.
  if (caller.session) return caller;
  auto session = input_text(input, "session_id");
  if (non_empty_only) session = non_empty(session);
  caller.session = session;
  return caller;
}

// Builds the record for a started subagent. The parent is set before `take_parent_agent`, and the
// agent's name after it, so that the reported type stands whatever that call filled in. The
// `subagent_id` kept here is what a later stop or context report is matched by.
model::Collaborator new_hook_subagent(const model::Session& session, const std::string& parent,
                                      const SubagentReport& report, time::Timestamp now) {
  model::Collaborator c;
  c.name = normalize_agent_name(report.agent_type).value_or("subagent");
  c.role = model::Role::subagent;
  c.parent = parent;
  take_parent_agent(c, session);
  c.agent.name = report.agent_type;
  c.task = report.description;
  c.subagent_id = report.agent_id;
  c.state = model::AgentState::working;
  c.state_since = now;
  c.joined_at = now;
  c.ephemeral = true;
  return c;
}

// The subagent a stop without agent id ends: the newest active subagent of the caller
// whose name is the type's name or that name numbered.
const model::Collaborator* stopped_by_type(const model::Session& session, const std::string& parent,
                                           const std::string& type) {
  auto base = normalize_agent_name(type);
  if (!base) return nullptr;
  // Walks from the end of the list, where the newest are. For the base `review` both `review` and
  // `review-2` fit; the hyphen in the test keeps `reviewer` out.
  for (auto it = session.collaborators.rbegin(); it != session.collaborators.rend(); ++it) {
    if (it->left_at || it->role != model::Role::subagent || it->parent != parent) continue;
    if (it->name == *base || it->name.starts_with(*base + "-")) return &*it;
  }
  return nullptr;
}

// Runs inside a commit. A start adds a subagent unless an active one already has its id; without
// an id a repeat cannot be told, so two such starts add two. A stop retires the one found, and
// finding none changes nothing.
void apply_subagent_report(Store& store, ChangeList& changes, model::Session& session, const std::string& parent,
                           const SubagentReport& report, time::Timestamp now) {
  const model::Collaborator* existing = nullptr;
  // Without this test a report with no id would equal the first active collaborator that has no
  // `subagent_id` either, since two empty optionals compare equal.
  if (report.agent_id) {
    for (const auto& c : session.collaborators) {
      if (!c.left_at && c.subagent_id == report.agent_id) {
        existing = &c;
        break;
      }
    }
  }
  if (report.start) {
    if (existing != nullptr) return;  // a repeated start
    add_collaborator(session, new_hook_subagent(session, parent, report, now));
    session.updated_at = now;
    queue_session_event(changes, session);
    return;
  }
  // A stop that carries no id, or an id no active collaborator has, goes by the type's name.
  if (existing == nullptr) existing = stopped_by_type(session, parent, report.agent_type);
  if (existing == nullptr) return;
  // The name is copied because `existing` points into the very session that this call changes.
  RetiredAgents retired = retire_collaborator(session, std::string(existing->name), now);
  session.updated_at = now;
  queue_session_event(changes, session);
  add_comment_notices(store, changes, retired, now);
}

model::AgentHookResult handled(bool value) { return {value}; }

}  // namespace

// Looks the agent up first, so that a report from an unknown caller starts no commit at all.
bool handle_agent_hook(ServerState& state, const model::AgentIdentity& caller, std::string_view tool) {
  auto found = hooked_agent(state, caller);
  if (!found) return false;
  const time::Timestamp now = server_now();
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    // Set before the first return, so that a commit that changes nothing, or only the activity
    // mark, does not cause a save.
    changes.skip_save = true;
    model::Session* session = session_in_store(store, found->session_id);
    model::Collaborator* c = session ? active_collaborator(*session, found->name) : nullptr;
    if (c == nullptr) return;
    bool changed = false;
    // Confirms once per working stretch: `woke_at` takes the value of `state_since`, so the next
    // hook finds them equal. A new stretch with another `state_since` is confirmed again.
    if (c->state == model::AgentState::working && c->state_since && c->woke_at != c->state_since) {
      c->woke_at = c->state_since;
      changes.skip_save = false;  // the wake confirmation is kept on disk at once
      changed = true;
    }
    // With a mark at 0 s, a tool used at 29 s changes nothing and one at 30 s is marked.
    // `active_by` therefore names the tool of the last mark, not of the last call.
    if (!c->active_at || whole_seconds_between(*c->active_at, now) >= activity_mark_seconds) {
      c->active_at = now;
      c->active_by = std::string(tool);
      changed = true;
    }
    if (changed) queue_session_event(changes, *session);
  });
  // Rests on the lookup at the top, so it is also true when the commit had nothing to change.
  return true;
}

bool note_agent_file_write(ServerState& state, const model::AgentIdentity& caller, const std::filesystem::path& path) {
  auto found = hooked_agent(state, caller);
  if (!found) return false;
  // The lookup has released the lock by now. The session id and name go along so that the write is
  // known as this agent's.
  rehash_watched_file(state, path, AgentWriter{found->session_id, found->name});
  return true;
}

bool handle_agent_hook_subagent(ServerState& state, const SubagentReport& report) {
  auto session_id = session_of_agent(state, report.caller);
  if (!session_id) return false;
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    const time::Timestamp now = server_now();
    model::Session* session = session_in_store(store, *session_id);
    const model::Collaborator* own = session ? find_agent_collaborator(*session, report.caller) : nullptr;
    if (own == nullptr) return false;
    // The parent's name is copied because adding a collaborator can move the list's elements, and
    // `own` points at one of them.
    apply_subagent_report(store, changes, *session, std::string(own->name), report, now);
    // The caller was found, which is what the answer tells; a stop that ended nobody is true as
    // well.
    return true;
  });
}

bool handle_context_hook(ServerState& state, const model::AgentIdentity& caller,
                         const std::optional<std::string>& session_id, std::optional<std::uint8_t> left) {
  std::optional<FoundAgent> found;
  {
    // This lock ends with the block, before `set_agent_context_left` starts its own commit on the
    // same store.
    auto store = state.lock_store();
    for (const auto& session : store->sessions) {
      if (session.closed) continue;
      const model::Collaborator* hit = nullptr;
      // An absent id must not be compared, as it would equal the absent id of some other
      // collaborator. The three searches run in one session before the next session is looked at.
      if (session_id) {
        for (const auto& c : session.collaborators) {
          if (!c.left_at && c.subagent_id == session_id) { hit = &c; break; }
        }
        for (const auto& c : session.collaborators) {
          // Keeps a subagent found by its own id, and ends the loop after the first agent found
          // here. Subagents are passed over below so that a reading for the agent itself does not
          // land on one that has the same session id.
          if (hit) break;
          if (!c.left_at && c.role != model::Role::subagent && c.agent.session == session_id) hit = &c;
        }
      }
      if (hit == nullptr && caller.pane) {
        for (const auto& c : session.collaborators) {
          if (!c.left_at && c.role != model::Role::subagent && collaborator_pane_key(c) == caller.pane) {
            hit = &c;
            break;
          }
        }
      }
      if (hit != nullptr) {
        found = FoundAgent{session.id, hit->name};
        break;
      }
    }
  }
  if (!found) return false;
  set_agent_context_left(state, found->session_id, found->name, left);
  return true;
}

void set_agent_context_left(ServerState& state, std::string_view session_id, std::string_view name,
                            std::optional<std::uint8_t> left) {
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    changes.skip_save = true;  // written with the next save that anything else causes
    model::Session* session = session_in_store(store, session_id);
    model::Collaborator* c = session ? active_collaborator(*session, name) : nullptr;
    // An equal value sends no event. A `left` of none is stored like any other, so a report
    // without usable counts clears the earlier figure.
    if (c == nullptr || c->context_left == left) return;
    c->context_left = left;
    queue_session_event(changes, *session);
  });
}

// 50,000 tokens of 200,000 are 25 percent used, which leaves 75; 1 of 1,000 rounds to 0 used and
// leaves 100.
std::optional<std::uint8_t> context_left_of(std::optional<std::uint64_t> tokens, std::optional<std::uint64_t> limit) {
  if (!tokens || !limit || *tokens == 0 || *limit == 0) return std::nullopt;
  // Multiplying as doubles keeps a huge token count from overflowing the integer type.
  const double used = std::round(100.0 * static_cast<double>(*tokens) / static_cast<double>(*limit));
  // Must come before the conversion below, since a negative double cannot be converted to an
  // unsigned type.
  if (used > 100.0) return 0;
  return static_cast<std::uint8_t>(100.0 - used);
}

model::AgentHookResult agent_hook(ServerState& state, const model::HookParams& params) {
  const std::string& event = params.event;
  const json::value& input = params.input;
  if (event == "context") {
    auto left = context_left_of(input_count(input, "tokens"), input_count(input, "limit"));
    return handled(handle_context_hook(state, params.caller, input_text(input, "session_id"), left));
  }
  if (event == "subagent-start" || event == "subagent-stop") {
    SubagentReport report;
    report.agent_type = non_empty(input_text(input, "agent_type")).value_or("subagent");
    report.caller = caller_with_session(params.caller, input, true);
    report.agent_id = non_empty(input_text(input, "agent_id"));
    report.description = non_empty(input_text(input, "agent_description"));
    // The second name is tried only when `agent_description` is missing or empty.
    if (!report.description) report.description = input_text(input, "description");
    report.start = event == "subagent-start";
    return handled(handle_agent_hook_subagent(state, report));
  }
  // Checked before anything is changed, so an unknown event leaves no trace. Past this point the
  // event is one of the two that can name a written file.
  if (event != "tool-used" && event != "file-written") {
    throw Error::from_body({"invalid_params", fmt::format("unknown hook `{}`", event)});
  }
  const model::AgentIdentity caller = caller_with_session(params.caller, input, false);
  if (event == "tool-used") {
    const std::string tool = input_text(input, "tool_name").value_or("a tool");
    handle_agent_hook(state, caller, tool);
    // A tool the agent used settles the request it had asked the human about.
    if (auto fingerprint = input_text(input, "fingerprint")) {
      // Reached only with a fingerprint, which limits this to the request for that very tool use.
      // `agent_unanswered` makes the same call with neither tool nor fingerprint at the end of a
      // turn.
      permissions::settle_agent_permission_requests(state, caller, tool, fingerprint);
    }
  }
  auto file = written_file(input);
  // The answer speaks of the file write alone: a tool that wrote no file gets false even though
  // its activity was marked above.
  if (!file) return handled(false);
  return handled(note_agent_file_write(state, caller, *file));
}

}  // namespace zenip::server
