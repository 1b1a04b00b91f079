#include "server/pushes/deliver.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "agent/herdr_availability.hpp"
#include "agent/herdr_run.hpp"
#include "core/log.hpp"
#include "server/agent_feature/agent_register.hpp"
#include "server/features.hpp"
#include "server/herdr/herdr_run.hpp"
#include "server/pushes/herdr_waits.hpp"
#include "server/pushes/push_state.hpp"
#include "server/sessions/gone_panes.hpp"
#include "server/pushes/push_text.hpp"
#include "server/pushes/recipients.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "skill/skill.hpp"

namespace zenip::server::pushes {
namespace {

constexpr std::string_view deliver_target = "zenip::pushes";
constexpr std::string_view stopped_sentence =
    "You were stopped. If you were in the middle of a task, go on with it unless the message below says otherwise.";

std::uint64_t cursor_of(const std::vector<PushEntry>& entries) {
  std::uint64_t cursor = 0;
  for (const auto& entry : entries) cursor = std::max(cursor, entry.event.seq);
  return cursor;
}

std::optional<std::pair<std::string, std::string>> installed_skill(const model::AgentIdentity& agent) {
  auto found = skill::installed_skill_version(agent);
  if (!found) return std::nullopt;
  return std::pair{found->first.string(), found->second};
}

// What waited for herdr comes first, then the new entries.
std::vector<PushEntry> with_waiting_first(std::vector<PushEntry> waited, std::vector<PushEntry> entries) {
  if (waited.empty()) return entries;
  for (auto& entry : entries) waited.push_back(std::move(entry));
  return waited;
}

}  // namespace

bool waits_on_dialog(const model::Collaborator& agent) {
  return agent.request.has_value() || agent.agent.status == "blocked" || agent.control.restarting.has_value();
}

void hold_back_push(ServerState& state, std::string_view session_id, std::string_view name,
                    std::vector<PushEntry> entries) {
  log::info(deliver_target, "holding {} events for {}, it waits on a dialog", entries.size(), name);
  state.features().held_pushes.append(std::string(session_id), std::string(name), std::move(entries));
}

SkillNotice skill_changed_notice(const model::Notifier& channel,
                                 const std::optional<std::pair<std::string, std::string>>& installed) {
  if (installed && channel.skill != installed->second) {
    return {fmt::format("zenip's skill changed since you last read it (skill {}). Read {} again before you answer.",
                        installed->second, installed->first),
            installed->second, true};
  }
  return {std::nullopt, std::nullopt, !channel.briefed};
}

PushOutcome deliver_push(ServerState& state, std::string_view name, std::string_view session_id,
                         std::vector<PushEntry> entries, WhenHerdrCannotRun herdr_off) {
  auto channel = agent_snapshot(state, session_id, name);
  if (!channel) return {PushEnd::failed, fmt::format("{} has no channel", name)};
  auto held_on_dialog = [&] {
    auto agent = session_agent_by_name(state, session_id, name);
    if (!agent || !waits_on_dialog(*agent)) return false;
    hold_back_push(state, session_id, name, std::move(entries));
    return true;
  };
  // Before the pane's lock: agent control holds it for the whole of a restart, and the
  // push would wait that long to be held back.
  entries = filter_push_entries(std::move(entries), *channel);
  if (!entries.empty() && held_on_dialog()) return {PushEnd::held_back, {}};
  // One delivery to a pane at a time, and a push never lands between the keys agent
  // control is sending into it. Taken before the entries that waited for herdr, so
  // that they go out ahead of anything newer.
  auto pane_held = state.features().pane_locks.lock(channel->target);
  std::vector<PushEntry> waited = take_waiting_for_herdr(state, session_id, name);
  entries = filter_push_entries(with_waiting_first(waited, std::move(entries)), *channel);
  if (entries.empty()) return {PushEnd::pushed, {}};
  // Asked again: a switch or restart may have begun while this waited for the lock.
  if (held_on_dialog()) return {PushEnd::held_back, {}};
  auto session = session_by_id(state, session_id);
  if (!session) return {PushEnd::failed, "the session is gone"};
  const SkillNotice skill = skill_changed_notice(*channel, installed_skill(channel->agent));
  std::string text = write_push_text(session->name, cursor_of(entries), entries, push_team(*session, name),
                                     skill.briefing);
  if (skill.notice) text = *skill.notice + "\n" + text;
  const bool was_stopped = note_keys_sent_to_agent(state, session_id, name, false);
  if (was_stopped) text = std::string(stopped_sentence) + "\n" + text;

  const herdr::HerdrRun run =
      herdr::run_herdr_command({"agent", "prompt", channel->target, text}, herdr::prompt_time_limit);
  if (run.end == herdr::RunEnd::not_started) {
    if (auto reason = agent::herdr_unavailable_reason()) {
      if (herdr_off == WhenHerdrCannotRun::wait) {
        // The push waits for herdr and is sent as it would have been now.
        if (was_stopped) note_keys_sent_to_agent(state, session_id, name, true);
        wait_for_herdr(state, session_id, name, std::move(entries), *reason);
        return {PushEnd::held_back, {}};
      }
      // The failure is this push's own: what waited for herdr before it waits on.
      if (!waited.empty()) wait_for_herdr(state, session_id, name, std::move(waited), *reason);
    }
  }
  if (run.end == herdr::RunEnd::answered) {
    log::info(deliver_target, "pushed {} events to {} at {}", entries.size(), name, channel->target);
    record_push_outcome(state, session_id, name, last_thread_of_entries(entries), std::nullopt);
    if (skill.briefing) mark_agent_briefed(state, session_id, name, skill.skill);
    return {PushEnd::pushed, {}};
  }
  const herdr::TransportFailure failure = herdr::run_failure(run, "the push failed");
  if (failure.blocked) {
    hold_back_push(state, session_id, name, std::move(entries));
    return {PushEnd::held_back, {}};
  }
  log::warn(deliver_target, "could not reach {} at {}: {}", name, channel->target, failure.message);
  record_push_outcome(state, session_id, name, std::nullopt, failure.message);
  if (failure.gone) remove_agent_of_gone_pane(state, session_id, channel->target);
  return {PushEnd::failed, failure.message};
}

}  // namespace zenip::server::pushes
