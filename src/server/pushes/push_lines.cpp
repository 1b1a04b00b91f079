#include "server/pushes/push_lines.hpp"

#include <fmt/format.h>

#include "core/record.hpp"
#include "core/text.hpp"
#include "core/time.hpp"
#include "server/progress_feature/progress_runs.hpp"
#include "server/pushes/push_text.hpp"
#include "server/state/clock.hpp"

namespace zenip::server::pushes {
namespace {

// "%H:%M" in the computer's time zone.
std::string local_time_of_day(time::Timestamp t) { return time::to_local_with_offset(t).substr(11, 5); }

std::string thread_part(const std::optional<std::string>& thread) {
  return thread ? fmt::format(" (thread {})", *thread) : "";
}

// Whole minutes, a colon and two digits of seconds: 125 s is 2:05.
std::string elapsed_text(std::uint64_t seconds) { return fmt::format("{}:{:02}", seconds / 60, seconds % 60); }

std::string how_run_ended(const model::ProgressRun& run, const std::optional<std::string>& by) {
  const std::string elapsed = elapsed_text(run_elapsed_secs(run, server_now()));
  if (run.state == model::RunState::stopped) return fmt::format("was stopped by {} after {}", by.value_or("someone"), elapsed);
  if (run.state == model::RunState::lost) return fmt::format("is lost after {}: its command ended without a word", elapsed);
  return fmt::format("{} after {}", record::to_value(run.state).as_string(), elapsed);
}

std::string run_counts(const model::ProgressRun& run) {
  std::uint64_t passed = 0, failed = 0, skipped = 0, total = 0;
  bool every_total = true;
  for (const auto& step : run.steps) {
    passed += step.passed;
    failed += step.failed;
    skipped += step.skipped;
    if (step.total) total += *step.total;
    else every_total = false;
  }
  if (run.steps.empty() || passed + failed + skipped == 0) return "";
  const std::string of = every_total ? fmt::format(" of {}", total) : "";
  return fmt::format(": {} passed, {} failed, {} skipped{}", passed, failed, skipped, of);
}

// The first line of the excerpt that is not blank, trimmed, 160 characters at most.
std::string first_excerpt_line(const std::string& excerpt) {
  for (auto line : text::split_lines(excerpt, text::LineEnds::final_feed_ends)) {
    const std::string_view trimmed = text::trim(line);
    if (!trimmed.empty()) return std::string(text::first_chars(trimmed, 160));
  }
  return "";
}

constexpr std::size_t failures_shown = 5;

const model::Collaborator* active_named(const model::Session& session, std::string_view name) {
  for (const auto& c : session.collaborators) {
    if (c.name == name && !c.left_at) return &c;
  }
  return nullptr;
}

std::optional<std::string> decided_line(const model::PermissionRequest& request, const std::string& requester,
                                        const std::string& description) {
  if (!request.decision) return std::nullopt;
  const model::PermissionDecision& d = *request.decision;
  const bool allowed = d.behavior == model::Behavior::allow;
  switch (d.by) {
    case model::DecidedBy::human:
      if (allowed) {
        return fmt::format("- the human allowed {} {} ({}, {}); it goes on.", requester, description, request.id,
                           d.label.value_or("allow"));
      }
      return fmt::format("- the human denied {} {} ({}){}.", requester, description, request.id,
                         d.message ? reason_suffix(*d.message) : "");
    case model::DecidedBy::expired:
      return fmt::format("- nobody decided {}'s request {} ({}) in time; it was denied.", requester, description,
                         request.id);
    case model::DecidedBy::withdrawn:
      return fmt::format("- {} stopped waiting on {} ({}).", requester, description, request.id);
    case model::DecidedBy::terminal:
      if (allowed) return fmt::format("- the human allowed {} {} ({}) in its terminal; it goes on.", requester, description, request.id);
      return fmt::format("- the human denied {} {} ({}) in its terminal, or stopped it there.", requester, description,
                         request.id);
  }
  return std::nullopt;
}

}  // namespace

std::string progress_push_line(const model::EventPayload& payload) {
  const auto* ended = std::get_if<model::ProgressEnded>(&payload);
  if (ended == nullptr) return "";
  const model::ProgressRun& run = *ended->run;
  const std::string exit = run.exit ? fmt::format(", exit code {}", *run.exit) : "";
  const bool says_message =
      run.message && run.state != model::RunState::stopped && run.state != model::RunState::lost;
  const std::string message = says_message ? fmt::format(" {}.", *run.message) : "";
  std::string line = fmt::format("- progress {}{} {}{}{}.{}", run.id, thread_part(run.thread), how_run_ended(run, ended->by),
                                 exit, run_counts(run), message);
  for (std::size_t i = 0; i < run.failures.size() && i < failures_shown; ++i) {
    const model::ProgressFailure& failure = run.failures[i];
    const std::string file = failure.file ? *failure.file + " › " : "";
    const std::string excerpt = first_excerpt_line(failure.excerpt);
    line += fmt::format("\n  ✕ {}{}{}", file, failure.name, excerpt.empty() ? "" : ": " + excerpt);
  }
  if (run.failures.size() > failures_shown) {
    line += fmt::format("\n  … and {} more", run.failures.size() - failures_shown);
  }
  if (run.state != model::RunState::passed) {
    line += fmt::format("\n  `zenip progress log {0} --failed` prints the failures with their output, `zenip progress "
                        "log {0} --tail 200` the last lines.",
                        run.id);
  }
  return line;
}

std::string describe_permission_request(const model::PermissionRequest& request) {
  if (!request.summary) return request.tool;
  std::string_view summary = *request.summary;
  const std::size_t feed = summary.find('\n');
  std::string_view line = summary.substr(0, feed);
  if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
  const std::string_view head = text::first_chars(line, 120);
  const bool cut = head.size() < line.size() || feed != std::string_view::npos;
  return fmt::format("{} `{}{}`", request.tool, head, cut ? "…" : "");
}

std::string reason_suffix(std::string_view message) { return ": " + squeeze_text(message); }

std::optional<std::pair<std::string, std::string>> permission_push_line(const model::EventPayload& payload,
                                                                        const model::Session& session) {
  const model::PermissionRequest* request = nullptr;
  if (const auto* asked = std::get_if<model::PermissionRequested>(&payload)) request = &*asked->request;
  if (const auto* decided = std::get_if<model::PermissionDecided>(&payload)) request = &*decided->request;
  if (request == nullptr) return std::nullopt;
  const model::Collaborator* requester = model::collaborator_named(session.collaborators, request->collaborator);
  if (requester == nullptr || requester->role != model::Role::delegate || !requester->parent) return std::nullopt;
  const model::Collaborator* parent = active_named(session, *requester->parent);
  if (parent == nullptr || !parent->channel) return std::nullopt;
  const std::string description = describe_permission_request(*request);
  if (std::holds_alternative<model::PermissionRequested>(payload)) {
    return std::pair{parent->name,
                     fmt::format("- {}, your delegate, asks the human for a permission ({}): {}. Do not answer it, not by "
                                 "keys to its pane either; it waits until the human decides in zenip. Say in its thread "
                                 "what it waits on if that helps.",
                                 requester->name, request->id, description)};
  }
  auto line = decided_line(*request, requester->name, description);
  if (!line) return std::nullopt;
  return std::pair{parent->name, std::move(*line)};
}

std::string queue_push_line(const model::EventPayload& payload) {
  if (const auto* first = std::get_if<model::QueueFirst>(&payload)) {
    const std::string after = first->after ? ", after " + *first->after : "";
    const std::string behind = first->behind.empty()
                                   ? std::string("Nobody waits behind you.")
                                   : fmt::format("Behind you: {}.", fmt::join(first->behind, ", "));
    return fmt::format("- you are first in queue {0}{1}{2}. It is your turn now: go ahead, and run `zenip queue done "
                       "{0}` when you are through, or `zenip queue back {0}` if you cannot use your turn now. {3}",
                       first->queue, after, thread_part(first->thread), behind);
  }
  if (const auto* overdue = std::get_if<model::QueueOverdue>(&payload)) {
    return fmt::format("- {0} is first in queue {1} since {2}, over 30 minutes, without `zenip queue done {1}`{3}. "
                       "Look whether it is stuck.",
                       overdue->agent, overdue->queue, local_time_of_day(overdue->since), thread_part(overdue->thread));
  }
  return "";
}

std::string watch_push_line(const model::EventPayload& payload) {
  const auto* fired = std::get_if<model::WatchFired>(&payload);
  if (fired == nullptr) return "";
  const std::string by = fired->by ? " by " + *fired->by : "";
  if (fired->removed) {
    return fmt::format("- {} {} in {} is gone{}, the watch ended", fired->watch, fired->what, fired->document, by);
  }
  std::string line = fmt::format("- {} {} in {} changed{}", fired->watch, fired->what, fired->document, by);
  if (fired->ended) line += ", the watch ended (--once)";
  line += ":";
  for (auto diff_line : text::split_lines(fired->diff, text::LineEnds::final_feed_ends)) {
    if (diff_line.ends_with('\r')) diff_line.remove_suffix(1);
    line += "\n  " + std::string(diff_line);
  }
  return line;
}

std::string condition_push_line(const model::EventPayload& payload, const std::optional<std::string>& thread_title) {
  const auto* met = std::get_if<model::ConditionMet>(&payload);
  if (met == nullptr) return "";
  const std::string title = thread_title ? " \"" + *thread_title + "\"" : "";
  return fmt::format("- {0}{1}: what you wait for happened at {2}: {3}. Go on with the work of {0}.", met->thread,
                     title, local_time_of_day(met->at), met->what);
}

}  // namespace zenip::server::pushes
