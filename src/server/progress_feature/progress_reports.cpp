// Reports while a run runs (`progress.update`) and reading runs back (`progress.show`,
// `progress.log`).
#include <fmt/format.h>

#include <algorithm>

#include "core/error.hpp"
#include "server/state/errors.hpp"
#include "server/threads/thread_store.hpp"
#include "server/progress_feature/progress_runs.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/state/lookups.hpp"

namespace zenip::server {
namespace {

constexpr std::size_t failure_limit = model::progress_failures_kept;
constexpr std::size_t line_limit = model::progress_lines_kept;
constexpr std::size_t log_window_limit = 500;

// Searches from the back, so the newest running run wins. An update without an agent matches a run
// of any owner; one with an agent matches that owner alone.
model::ProgressRun* reported_run(model::Session& session, const model::Update& update) {
  for (auto it = session.progress.rbegin(); it != session.progress.rend(); ++it) {
    if (it->id == update.id && it->state == model::RunState::running && (!update.agent || it->agent == update.agent)) {
      return &*it;
    }
  }
  return nullptr;
}

void apply_counts(model::ProgressStep& step, const model::Update& update) {
  // A report without a total leaves the known one standing, while the counts and the current item
  // are overwritten each time, so a report without a current item clears it.
  if (update.total) step.total = update.total;
  step.passed = update.passed;
  step.failed = update.failed;
  step.skipped = update.skipped;
  step.current = update.current;
}

// The step's failures are replaced by the reported ones; the run keeps its first 100.
void merge_failures(std::vector<model::ProgressFailure>& failures, std::size_t k,
                    const std::vector<model::ProgressFailure>& reported) {
  // The step's old failures go first, which frees their room before the limit is checked below.
  // Failures of other steps stay and count towards the limit.
  std::erase_if(failures, [&](const model::ProgressFailure& f) { return f.step == k; });
  for (const auto& failure : reported) {
    if (failures.size() >= failure_limit) break;
    failures.push_back(failure);
    // The step comes from the update, whatever the reported failure carried, so that the next
    // report's erase finds these entries again.
    failures.back().step = k;
  }
}

// Lines the run has (by number) are not appended twice; the run keeps its newest 200.
void append_new_lines(std::vector<model::ProgressLine>& lines, const std::vector<model::ProgressLine>& reported) {
  const std::uint32_t mark = lines.empty() ? 0 : lines.back().n;
  for (const auto& line : reported) {
    if (line.n != 0 && line.n <= mark) continue;
    lines.push_back(line);
  }
  if (lines.size() > line_limit) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(line_limit));
}

// The newest run of each name and owner, newest first.
std::vector<model::ProgressRun> newest_of_each(const std::vector<model::ProgressRun>& runs) {
  std::vector<model::ProgressRun> taken;
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    // Name and owner together make the key: `e2e` of one agent and `e2e` of another both stay in
    // the list. Walking backwards makes the first one met the newest.
    bool seen = std::any_of(taken.begin(), taken.end(),
                            [&](const auto& t) { return t.id == it->id && t.agent == it->agent; });
    if (!seen) taken.push_back(*it);
  }
  return taken;
}

// `whose` has two levels: an empty outer optional takes runs of any owner, while a filled outer
// one with an empty inner one takes only runs without an owner. The result is newest first.
std::vector<model::ProgressRun> runs_named(const std::vector<model::ProgressRun>& runs, std::string_view name,
                                           const std::optional<std::optional<std::string>>& whose) {
  std::vector<model::ProgressRun> out;
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    if (it->id == name && (!whose || it->agent == *whose)) out.push_back(*it);
  }
  return out;
}

}  // namespace

// Applies one report to a running run and returns whether a stop was asked for, which is how a run
// with a process learns of `handle_progress_stop`. The errors are thrown before the run is
// touched.
bool handle_progress_update(ServerState& state, const model::UpdateParams& params) {
  const model::Update& update = params.update;
  const time::Timestamp now = server_now();
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    changes.skip_save = true;  // reports reach the saved store with the next change that saves
    model::Session* session = session_in_store(store, params.session);
    if (session == nullptr) throw Error(fmt::format("unknown session `{}`", params.session));
    model::ProgressRun* run = reported_run(*session, update);
    if (run == nullptr) throw Error(fmt::format("no run `{}` runs", update.id));
    // The step counts from 0 here, unlike in `handle_progress_step`, and must be checked before it
    // indexes the steps.
    if (update.step >= run->steps.size()) {
      throw run_has_no_step_error(run->id, static_cast<std::size_t>(update.step));
    }
    const std::size_t k = static_cast<std::size_t>(update.step);
    apply_counts(run->steps[k], update);
    merge_failures(run->failures, k, update.failures);
    append_new_lines(run->lines, update.lines);
    run->updated_at = now;
    // A report that arrives shows that the run is connected again.
    run->reconnecting.reset();
    const bool printed = update.printed.value_or(false);
    if (printed) run->printed_at = now;
    changes.push(session->id, std::nullopt, model::ProgressUpdated{*run});
    // Only printed output of a run with an owner marks that agent active, and the session event is
    // queued only when the marking returns true.
    if (printed && run->agent && mark_agent_active(*session, *run->agent, "run " + run->title, now)) {
      queue_session_event(changes, *session);
    }
    return run->stop.has_value();
  });
}

// Without an id, lists the newest run of each name and owner; with one, gives the runs of that
// name. The owner in the reference goes before `who.as`, and that before the agent found for the
// caller.
ShownRuns handle_progress_show(ServerState& state, const model::Who& who, const std::optional<std::string>& id) {
  const std::string session_id = caller_session(state, who.session, who.caller);
  // Only the fields needed below are copied under the lock, so the filtering runs after it is
  // released. The other fields of this session stay at their defaults.
  model::Session session;
  {
    auto store = state.lock_store();
    model::Session* found = session_in_store(*store, session_id);
    if (found == nullptr) throw Error(fmt::format("unknown session `{}`", session_id));
    session.name = found->name;
    session.progress = found->progress;
    session.collaborators = found->collaborators;
  }
  if (!id) return {session.name, newest_of_each(session.progress)};
  RunReference ref = split_run_reference(*id);
  std::optional<std::string> agent = ref.owner ? ref.owner : who.as;
  const bool own = !agent;
  if (own) {
    if (const auto* c = find_agent_collaborator(session, who.caller)) agent = c->name;
  }
  // The caller is no known agent and named none, so runs of that name from every owner are shown.
  if (!agent) return {session.name, runs_named(session.progress, ref.name, std::nullopt)};
  // `std::in_place` fills the outer optional even when the inner one is empty; a plain
  // `std::nullopt` would mean any owner instead.
  std::vector<model::ProgressRun> runs = runs_named(session.progress, ref.name, std::optional<std::optional<std::string>>(std::in_place, agent));
  // An agent that named no owner and has no run of that name sees the runs without an owner.
  if (own && runs.empty()) {
    runs = runs_named(session.progress, ref.name, std::optional<std::optional<std::string>>(std::in_place, std::nullopt));
  }
  return {session.name, std::move(runs)};
}

LogPage handle_progress_log(ServerState& state, const model::LogParams& params) {
  std::optional<std::string> log;
  const std::filesystem::path normalized = normalize_document_path(params.document);
  {
    auto store = state.lock_store();
    const model::Document* document = find_document(store->documents, params.document, normalized);
    model::Session* session =
        document && document->session_id ? session_in_store(*store, *document->session_id) : nullptr;
    if (session != nullptr) {
      RunReference ref = split_run_reference(params.id);
      for (auto it = session->progress.rbegin(); it != session->progress.rend(); ++it) {
        if (it->id == ref.name && (!ref.owner || it->agent == ref.owner)) {
          // The newest match decides: if it has no log, the search still ends and the error below
          // is thrown, rather than an older run's log being shown.
          log = it->log;
          break;
        }
      }
    }
  }
  if (!log) throw Error(fmt::format("no run `{}` with a log", params.id));
  LogWindow window;
  // `around` goes before `after`, and `after` works only together with `offset`. With neither, the
  // window keeps its default mode. The file is read after the store's lock is released.
  if (params.around) {
    window.mode = LogWindow::Mode::around;
    window.line = *params.around;
  } else if (params.after && params.offset) {
    window.mode = LogWindow::Mode::after;
    window.line = *params.after;
    window.offset = *params.offset;
  }
  return read_log_window(*log, window, log_window_limit);
}

}  // namespace zenip::server
