#include "server/waits_feature/met_conditions.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "book/run_lookup.hpp"
#include "model/events/event_agent.hpp"
#include "model/events/event_comment.hpp"
#include "server/threads/thread_store.hpp"
#include "server/documents/questions_lookups.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "server/statuses/wait_flag.hpp"

namespace zenip::server {
namespace {

const model::Document* document_of(const Store& store, const std::string& id) {
  for (const auto& document : store.documents) {
    if (document.id == id) return &document;
  }
  return nullptr;
}

const model::Session* session_of(const Store& store, const std::optional<std::string>& id) {
  if (!id) return nullptr;
  for (const auto& session : store.sessions) {
    if (session.id == *id) return &session;
  }
  return nullptr;
}

std::string lead_name(const model::Session* session) {
  if (session == nullptr) return {};
  for (const auto& collaborator : session->collaborators) {
    if (collaborator.role == model::Role::lead && !collaborator.left_at) return collaborator.name;
  }
  return {};
}

bool any_met(const model::Reply& reply) {
  for (const auto& condition : reply.until) {
    if (condition.met_at) return true;
  }
  return false;
}

std::optional<PendingWait> pending_wait_of(const Store& store, const model::Comment& thread, bool pulls_only) {
  if (thread.status != model::CommentStatus::open || thread_is_archive_only(thread) || thread.replies.empty()) {
    return std::nullopt;
  }
  // The agent's last message waits: the human's messages after it are what a wait in
  // its own thread ("reply c6" in c6) looks for, and leave its other conditions (a
  // time limit) standing. The agent's next message ends the wait.
  auto last_agent = std::find_if(thread.replies.rbegin(), thread.replies.rend(),
                                 [](const model::Reply& r) { return r.author == model::Author::agent; });
  if (last_agent == thread.replies.rend()) return std::nullopt;
  const model::Reply& reply = *last_agent;
  if (reply.until.empty() || any_met(reply)) return std::nullopt;
  const model::Document* document = document_of(store, thread.document_id);
  if (document == nullptr) return std::nullopt;
  PendingWait wait;
  for (std::size_t index = 0; index < reply.until.size(); ++index) {
    const bool pull = std::holds_alternative<model::AwaitedPull>(reply.until[index].awaited);
    if (pull == pulls_only) wait.conditions.push_back({index, reply.until[index]});
  }
  if (wait.conditions.empty()) return std::nullopt;
  wait.context.document = *document;
  wait.context.thread = thread.id;
  if (const model::Session* session = session_of(store, thread.session_id)) wait.context.session = *session;
  wait.context.agent = reply.collaborator;
  if (reply.agent) wait.context.working_folder = reply.agent->cwd;
  wait.reply = reply.id;
  wait.since = reply.created_at;
  return wait;
}

// Whether the waiting agent hears of it by another event: its queue turn comes with
// `queue_first`, the end of its own run with the run's events, answers on a page
// whose conversation it holds with `questions_answered`. An agent the server could not
// name (outside herdr, no session id of its tool) holds the page's conversation when
// that conversation names no agent either: the answers' event then goes to nobody in
// particular, which `zenip wait` brings it, and one event says it.
bool condition_seen_otherwise(const Store& store, const model::Comment& thread, const model::Reply& reply,
                              const model::Condition& condition) {
  if (std::holds_alternative<model::AwaitedQueue>(condition.awaited)) return true;
  if (const auto* run = std::get_if<model::AwaitedRun>(&condition.awaited)) {
    const model::Session* session = session_of(store, thread.session_id);
    const model::ProgressRun* found =
        book::find_progress_run(session ? &session->progress : nullptr, reply.collaborator, run->run);
    return found != nullptr && found->agent && found->agent == reply.collaborator;
  }
  if (const auto* answers = std::get_if<model::AwaitedAnswers>(&condition.awaited)) {
    const model::Document* document = document_of(store, thread.document_id);
    if (document == nullptr) return false;
    auto conversation = find_page_conversation(store, *document, answers->page);
    return conversation && conversation->agent == reply.collaborator;
  }
  return false;
}

void record_one(Store& store, ChangeList& changes, const MetCondition& met) {
  model::Comment* thread = thread_in_store(store, met.thread);
  if (thread == nullptr) return;
  model::Reply* reply = nullptr;
  for (auto& candidate : thread->replies) {
    if (candidate.id == met.reply) reply = &candidate;
  }
  if (reply == nullptr || met.index >= reply->until.size() || reply->until[met.index].met_at) return;
  model::Condition& condition = reply->until[met.index];
  condition.met_at = met.at;
  condition.met = met.text;
  changes.push(thread->session_id, thread->document_id, model::CommentUpdated{*thread});
  if (condition_seen_otherwise(store, *thread, *reply, condition)) return;
  // Told also when the server could not name the agent that wrote the wait (one that runs
  // outside herdr and gave no session id): `zenip wait` finds it in the log, addressed
  // to the session's lead, whom the server takes such an agent for when it writes.
  model::ConditionMet event;
  event.thread = thread->id;
  event.to = reply->collaborator.value_or(lead_name(session_of(store, thread->session_id)));
  event.what = met.by ? fmt::format("{}, set by {}", met.text, *met.by) : met.text;
  event.at = met.at;
  changes.push(thread->session_id, thread->document_id, std::move(event));
}

}  // namespace

std::vector<PendingWait> pending_waits_of_comments(const Store& store, bool pulls_only) {
  std::vector<PendingWait> waits;
  for (const auto& thread : store.comments) {
    if (auto wait = pending_wait_of(store, thread, pulls_only)) waits.push_back(std::move(*wait));
  }
  return waits;
}

std::vector<PendingWait> pending_wait_conditions(ServerState& state, bool pulls_only) {
  auto store = state.lock_store();
  return pending_waits_of_comments(*store, pulls_only);
}

void record_met_conditions(ServerState& state, const std::vector<MetCondition>& met) {
  if (met.empty()) return;
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    for (const auto& one : met) record_one(store, changes, one);
  });
}

void check_wait_conditions_tick(ServerState& state) {
  if (!wait_conditions_on()) return;
  const time::Timestamp now = server_now();
  std::vector<MetCondition> met;
  for (const auto& wait : pending_wait_conditions(state, false)) {
    for (const auto& pending : wait.conditions) {
      auto check = check_wait_condition(state, pending.condition, wait.context, wait.since, now);
      if (!check) continue;
      met.push_back({wait.context.thread, wait.reply, check->text, check->by, pending.index, check->at});
      break;
    }
  }
  record_met_conditions(state, met);
}

std::optional<std::string> pull_condition_text(const model::AwaitedPull& pull, const github::PullStanding& state) {
  switch (pull.until) {
    case model::PullUntil::merged:
      if (!state.merged) return std::nullopt;
      return fmt::format("#{} was merged", pull.number);
    case model::PullUntil::approved:
      if (!state.approved) return std::nullopt;
      return fmt::format("#{} was approved", pull.number);
    case model::PullUntil::checks: break;
  }
  if (state.checks == 0 || state.pending > 0) return std::nullopt;
  if (state.failed == 0) return fmt::format("the checks of #{} passed", pull.number);
  return fmt::format("{} of the checks of #{} failed", state.failed, pull.number);
}

void check_pull_conditions_tick(ServerState& state) {
  if (!wait_conditions_on()) return;
  std::vector<MetCondition> met;
  for (const auto& wait : pending_wait_conditions(state, true)) {
    for (const auto& pending : wait.conditions) {
      const auto& pull = std::get<model::AwaitedPull>(pending.condition.awaited);
      auto fetched = github::fetch_pull_state(github::PullRef{pull.repo, pull.number});
      if (!fetched) continue;
      auto text = pull_condition_text(pull, *fetched);
      if (!text) continue;
      met.push_back({wait.context.thread, wait.reply, *text, std::nullopt, pending.index, server_now()});
      break;
    }
  }
  record_met_conditions(state, met);
}

}  // namespace zenip::server
