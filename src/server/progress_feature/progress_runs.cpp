// The life of a run: naming and ownership, the log path, steps, ending and pruning,
// and the methods that start, step, end and stop runs.
#include "server/progress_feature/progress_runs.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/error.hpp"
#include "core/text.hpp"
#include "server/sessions/acting_agent.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/threads/thread_store.hpp"
#include "server/progress_feature/run_thread.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/state/lookups.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::server {
namespace {

Error unknown_session(std::string_view id) { return Error(fmt::format("unknown session `{}`", id)); }

// Gives a reference into the store, so it holds only while the store is locked and the session
// stays where it is.
model::Session& session_or_fail(Store& store, std::string_view id) {
  model::Session* session = session_in_store(store, id);
  if (session == nullptr) throw unknown_session(id);
  return *session;
}

// The error for a caller without a running run of that name.
Error no_running_run_error(const model::Session& session, const std::optional<std::string>& acting,
                           std::string_view name) {
  // Names the owner only when another agent's run of that name is running. A running run without
  // an owner gets the general message below.
  for (const auto& run : session.progress) {
    if (run.id == name && run.state == model::RunState::running && run.agent && run.agent != acting) {
      return Error(fmt::format("no run `{0}` of yours runs; the one that runs belongs to {1}, only {1} changes it",
                               name, *run.agent));
    }
  }
  return Error(fmt::format("no run `{}` runs", name));
}

// The newest run of the name in `passed` or `failed`: the caller's own first, else anyone's.
const model::ProgressRun* previous_run(const model::Session& session, const std::optional<std::string>& owner,
                                       std::string_view name) {
  // Stopped runs are left out, so a run cut short does not become the measure for the next one's
  // expected figures.
  auto ended = [&](const model::ProgressRun& run) {
    return run.id == name && (run.state == model::RunState::passed || run.state == model::RunState::failed);
  };
  for (auto it = session.progress.rbegin(); it != session.progress.rend(); ++it) {
    if (ended(*it) && it->agent == owner) return &*it;
  }
  for (auto it = session.progress.rbegin(); it != session.progress.rend(); ++it) {
    if (ended(*it)) return &*it;
  }
  return nullptr;
}

// Always gives at least one step, which `begin_run_step` at index 0 and the clamp in
// `handle_progress_end` rely on. Without planned steps, the single one is titled by the run's
// title, else its command, else its name.
std::vector<model::ProgressStep> plan_steps(const model::Start& start, std::string_view name,
                                            const model::ProgressRun* previous) {
  std::vector<std::string> titles = start.steps;
  const bool planned = !titles.empty();
  if (!planned) titles.push_back(start.title ? *start.title : start.command ? *start.command : std::string(name));
  std::vector<model::ProgressStep> steps;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    model::ProgressStep step;
    step.title = titles[i];
    // Figures carry over only when the step has the same position and the same title as before; a
    // step that was moved or renamed starts without an expectation.
    if (previous && i < previous->steps.size() && previous->steps[i].title == step.title) {
      const auto& before = previous->steps[i];
      // The known total is used, else the sum of the counts: 40 passed, 2 failed and 3 skipped
      // give 45. Widening the first operand makes the whole sum 64 bits wide, so it cannot wrap
      // before the clamp below.
      std::uint64_t figure = before.total ? *before.total
                                          : std::uint64_t{before.passed} + before.failed + before.skipped;
      // A figure of 0 says nothing about the step, so `expected` stays unset.
      if (figure != 0) step.expected = static_cast<std::uint32_t>(std::min<std::uint64_t>(figure, 0xFFFFFFFFu));
    }
    // The command belongs to the single step of an unplanned run. Planned steps get theirs in
    // `begin_planned_step`, when each is started.
    if (!planned) {
      step.command = start.command;
      step.format = start.format;
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

std::string two(unsigned value) { return fmt::format("{:02}", value); }

std::string log_file_name(time::Timestamp now) {
  // Rounds down for times before 1970 too, where plain division would round towards zero: -1
  // second gives day -1 and second 86399 of that day, 23:59:59.
  std::int64_t days = now.seconds >= 0 ? now.seconds / 86400 : -((-now.seconds + 86399) / 86400);
  std::int64_t in_day = now.seconds - days * 86400;
  time::CivilDate date = time::civil_from_days(days);
  return fmt::format("{:04}-{}-{}-{}{}{}.log", date.year, two(date.month), two(date.day),
                     two(static_cast<unsigned>(in_day / 3600)), two(static_cast<unsigned>(in_day / 60 % 60)),
                     two(static_cast<unsigned>(in_day % 60)));
}

// Session, acting agent and run name: the common start of start, step and end.
struct Caller {
  std::string session_id;
  std::optional<std::string> acting;
  std::string name;
};

// The session comes first because the acting agent is resolved within it, and the agent before the
// name because `own_run_name` refuses a reference to another owner's run.
Caller resolve_caller(ServerState& state, const model::Who& who, std::string_view reference) {
  Caller caller;
  caller.session_id = caller_session(state, who.session, who.caller);
  caller.acting = resolve_acting_agent(state, caller.session_id, who.caller, who.as);
  caller.name = own_run_name(reference, caller.acting);
  return caller;
}

// Builds the run without touching the session. `previous` may be null; it is read only during this
// call.
model::ProgressRun new_run(const model::Start& start, const Caller& caller, const model::ProgressRun* previous,
                           std::optional<std::string> thread, std::filesystem::path log, time::Timestamp now) {
  model::ProgressRun run;
  run.id = caller.name;
  run.title = start.title.value_or(caller.name);
  run.agent = caller.acting;
  run.thread = std::move(thread);
  run.state = model::RunState::running;
  run.started_at = run.updated_at = now;
  run.steps = plan_steps(start, caller.name, previous);
  run.log = log.string();
  run.pid = start.pid;
  // The previous run's duration becomes the expected one.
  if (previous) run.expected_secs = run_elapsed_secs(*previous, now);
  // An unplanned run is under way from the start. The steps of a planned run all wait until a
  // start or a step call begins one.
  if (start.steps.empty()) begin_run_step(run, 0, now);
  return run;
}

// A planned run's step k (from 1) begins: the runner runs one step of a planned run.
model::ProgressRun begin_planned_step(model::Session& session, const Caller& caller, const model::Start& start,
                                      ChangeList& changes, time::Timestamp now) {
  // The plan must exist already: this path never creates a run, it only moves one of the caller's
  // own.
  model::ProgressRun* run = find_running_run(session, caller.acting, caller.name);
  if (run == nullptr) {
    throw Error(fmt::format("no run `{0}` runs; `zenip progress start {0} --step \u2026` plans it", caller.name));
  }
  const std::uint64_t k = *start.step;
  // Steps count from 1 here, so 0 is refused before `k - 1` could wrap around. In a run of 3
  // steps, 1 to 3 are accepted and reach indexes 0 to 2.
  if (k == 0 || k > run->steps.size()) {
    throw Error(fmt::format("run `{}` has {} steps, not {}", caller.name, run->steps.size(), k));
  }
  begin_run_step(*run, k - 1, now);
  auto& step = run->steps[k - 1];
  // A command or format that was not given leaves the step's earlier one in place, whereas the pid
  // below is replaced even by an empty one.
  if (start.command) step.command = start.command;
  if (start.format) step.format = start.format;
  run->pid = start.pid;
  run->updated_at = now;
  queue_run_updated(session, *run, changes, now);
  return *run;
}

// Ignores the owner, unlike `find_running_run`; the fallback for a stop that names no owner.
model::ProgressRun* newest_running_run(model::Session& session, std::string_view name) {
  for (auto it = session.progress.rbegin(); it != session.progress.rend(); ++it) {
    if (it->id == name && it->state == model::RunState::running) return &*it;
  }
  return nullptr;
}

}  // namespace

// Splits at the first slash: `anna/e2e` gives owner anna and name e2e, and `a/b/c` gives owner a
// and name b/c. Without a slash, or with one in front, the whole text is the name and there is no
// owner.
RunReference split_run_reference(std::string_view reference) {
  std::size_t slash = reference.find('/');
  if (slash == std::string_view::npos || slash == 0) return {std::nullopt, std::string(reference)};
  return {std::string(reference.substr(0, slash)), std::string(reference.substr(slash + 1))};
}

// Gives the bare name when the reference has no owner or names the acting agent. A caller without
// an acting agent is refused any reference with an owner, since an empty optional equals no name.
std::string own_run_name(std::string_view reference, const std::optional<std::string>& acting) {
  RunReference ref = split_run_reference(reference);
  if (ref.owner && ref.owner != acting) {
    throw Error(fmt::format(
        "the run `{0}/{1}` belongs to {0}; `zenip progress show {0}/{1}` and `zenip progress log {0}/{1}` read it, "
        "only {0} changes it",
        *ref.owner, ref.name));
  }
  return ref.name;
}

// The name becomes a folder in the log path and the part after the slash in a reference, so
// separators, control characters, white space, `.` and `..` are refused.
void check_run_name(std::string_view name) {
  // Taking the byte as unsigned keeps the bytes of non-ASCII letters, 0x80 and up, from counting
  // as below 0x20.
  auto unfit = [](unsigned char c) { return c < 0x20 || c == 0x7F || c == '/' || c == '\\'; };
  // The first test catches white space at the ends; the loop looks for it inside the name.
  const bool blank_inside = text::trim(name).size() != name.size() || [&] {
    // Unicode white space anywhere: every piece between bytes must trim to itself.
    for (std::size_t i = 0; i < name.size(); ++i) {
      // Collects one UTF-8 character: continuation bytes have the top bits 10, so a white space
      // character of several bytes is trimmed whole and not byte by byte. In `a b` the middle
      // piece trims to nothing and the name is refused.
      std::size_t len = 1;
      while (i + len < name.size() && (static_cast<unsigned char>(name[i + len]) & 0xC0) == 0x80) ++len;
      if (text::trim(name.substr(i, len)).empty()) return true;
      // The loop's own increment adds the last byte: for a character of 2 bytes, `i` moves by 1
      // here and by 1 there.
      i += len - 1;
    }
    return false;
  }();
  if (name.empty() || name == "." || name == ".." || blank_inside ||
      std::any_of(name.begin(), name.end(), [&](char c) { return unfit(static_cast<unsigned char>(c)); })) {
    throw Error("name the run with a word, `e2e`");
  }
}

// Builds the path from the progress folder, session, agent if there is one, run name and start
// time, and throws unless the result lies below the progress folder. It creates nothing on disk.
std::filesystem::path run_log_path(const std::filesystem::path& home, std::string_view session_id,
                                   const std::optional<std::string>& agent, std::string_view name,
                                   time::Timestamp now) {
  const std::filesystem::path root = (home / settings::home_files::progress).lexically_normal();
  std::filesystem::path path = root / std::string(session_id);
  if (agent) path /= *agent;
  // Normalizing resolves `..` in the text of the path, so the comparison below sees where it
  // really leads. An absolute part would replace everything before it, which the comparison
  // notices too.
  path = (path / std::string(name) / log_file_name(now)).lexically_normal();
  // Compares whole path components, not characters, so a sibling folder whose name merely begins
  // like the root's does not pass as being inside it.
  auto [root_end, ignored] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  (void)ignored;
  // The root must be matched to its end, and the path must have more components than it.
  if (root_end != root.end() || std::distance(path.begin(), path.end()) <= std::distance(root.begin(), root.end())) {
    throw Error("name the run with a word, `e2e`");
  }
  return path;
}

// The owner must match exactly: an empty one finds only runs without an owner. The pointer goes
// into `session.progress` and no longer holds once runs are added or pruned.
model::ProgressRun* find_running_run(model::Session& session, const std::optional<std::string>& owner,
                                     std::string_view name) {
  for (auto it = session.progress.rbegin(); it != session.progress.rend(); ++it) {
    if (it->id == name && it->state == model::RunState::running && it->agent == owner) return &*it;
  }
  return nullptr;
}

// Makes step `k`, counted from 0, the only running one. The caller checks that `k` is in range;
// nothing here does.
void begin_run_step(model::ProgressRun& run, std::size_t k, time::Timestamp now) {
  for (std::size_t i = 0; i < run.steps.size(); ++i) {
    auto& step = run.steps[i];
    if (i == k || step.state != model::RunState::running) continue;
    // A step still running when another begins is closed by its counts: one failure is enough for
    // failed, otherwise it passed. Steps that wait or have ended are left as they are.
    step.state = step.failed > 0 ? model::RunState::failed : model::RunState::passed;
    step.ended_at = now;
    step.current.reset();
  }
  run.steps[k].state = model::RunState::running;
  run.steps[k].started_at = now;
  // A step that is begun again must not keep the end time of its earlier round.
  run.steps[k].ended_at.reset();
  run.step = k;
}

// Closes the run and its open steps but queues no event; callers follow it with `queue_run_ended`.
void finish_run(model::ProgressRun& run, model::RunState state, std::optional<std::int32_t> exit,
                std::optional<std::string> message, time::Timestamp now) {
  // Looked up before the loop below changes any step. One failed step turns a passed end into a
  // failed one; a stopped end stays stopped.
  const bool any_failed = std::any_of(run.steps.begin(), run.steps.end(),
                                      [](const auto& s) { return s.state == model::RunState::failed; });
  if (any_failed && state == model::RunState::passed) state = model::RunState::failed;
  run.state = state;
  for (auto& step : run.steps) {
    // Steps that never began become skipped and get no end time; the running one takes the run's
    // final state.
    if (step.state == model::RunState::waiting) {
      step.state = model::RunState::skipped;
    } else if (step.state == model::RunState::running) {
      step.state = state;
      step.ended_at = now;
      step.current.reset();
    }
  }
  // An end without an exit code or message keeps what the run already has.
  if (exit) run.exit = exit;
  if (message) run.message = std::move(message);
  run.ended_at = run.updated_at = now;
  run.pid.reset();
  run.reconnecting.reset();
}

// Keeps the newest six runs of this name and owner, and the output lines of the newest alone.
// Other runs are kept untouched, and the order stays oldest first.
void prune_runs(model::Session& session, const std::optional<std::string>& owner, std::string_view name) {
  std::size_t seen = 0;
  std::vector<model::ProgressRun> kept;
  kept.reserve(session.progress.size());
  for (auto it = session.progress.rbegin(); it != session.progress.rend(); ++it) {
    if (it->id == name && it->agent == owner) {
      ++seen;
      // Counted from the newest: the seventh run and those before it are dropped, while the second
      // to the sixth stay without lines.
      if (seen > 6) continue;
      if (seen > 1) it->lines.clear();
    }
    kept.push_back(std::move(*it));
  }
  // The runs were gathered newest first, but the searches in this code walk from the back and
  // expect the newest there.
  std::reverse(kept.begin(), kept.end());
  session.progress = std::move(kept);
}

// Whole seconds, rounded down: from 10.9 to 12.1 the seconds differ by 2, but the smaller fraction
// takes one off, giving 1. A run that has not ended is measured up to `now`, and a clock that went
// back gives 0.
std::uint64_t run_elapsed_secs(const model::ProgressRun& run, time::Timestamp now) {
  time::Timestamp end = run.ended_at.value_or(now);
  std::int64_t secs = end.seconds - run.started_at.seconds;
  if (end.nanos < run.started_at.nanos) secs -= 1;
  return secs > 0 ? static_cast<std::uint64_t>(secs) : 0;
}

// Announces the run's progress alone; unlike `queue_run_ended`, it queues no session event.
void queue_run_updated(model::Session& session, const model::ProgressRun& run, ChangeList& changes,
                       time::Timestamp now) {
  session.updated_at = now;
  changes.push(session.id, std::nullopt, model::ProgressUpdated{run});
}

void queue_run_ended(model::Session& session, const model::ProgressRun& run, ChangeList& changes,
                     time::Timestamp now) {
  session.updated_at = now;
  changes.push(session.id, std::nullopt, model::progress_ended(run));
  queue_session_event(changes, session);
}

// Either begins a step of a planned run, when `start.step` is given, or creates a new run that
// takes the place of the caller's running one of that name.
StartedRun handle_progress_start(ServerState& state, const model::Who& who, const model::Start& start) {
  const Caller caller = resolve_caller(state, who, start.id);
  // Must come before the path is built, since the name becomes one of its folders.
  check_run_name(caller.name);
  const time::Timestamp now = server_now();
  const std::filesystem::path log =
      run_log_path(settings::home_folder(), caller.session_id, caller.acting, caller.name, now);
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    std::optional<std::string> thread = start.thread;
    model::Session& session = session_or_fail(store, caller.session_id);
    // A thread given by the caller is taken as it is; otherwise an open thread that names the run
    // is looked for.
    if (!thread) thread = find_run_thread(store, session, caller.acting, caller.name);
    if (start.step) return StartedRun{session.id, begin_planned_step(session, caller, start, changes, now)};
    // Points into `session.progress`, so `new_run` has to use it before the `push_back` below,
    // which may move the runs in memory.
    const model::ProgressRun* previous = previous_run(session, caller.acting, caller.name);
    model::ProgressRun run = new_run(start, caller, previous, std::move(thread), log, now);
    // At most one run of a name and owner should be running, because `find_running_run` tells them
    // apart by nothing else. The old one is stopped before the new one is added, or this search
    // would find the new one.
    if (model::ProgressRun* running = find_running_run(session, caller.acting, caller.name)) {
      running->state = model::RunState::stopped;
      running->message = "a new run of it began";
      running->ended_at = now;
      running->pid.reset();
    }
    // Stores a copy, since `run` itself is moved into the answer at the end.
    session.progress.push_back(run);
    // Runs after the new run is added, so that it counts as the newest and keeps its lines.
    prune_runs(session, caller.acting, caller.name);
    session.updated_at = now;
    queue_session_event(changes, session);
    return StartedRun{session.id, std::move(run)};
  });
}

model::ProgressRun handle_progress_step(ServerState& state, const model::Who& who, const model::StepParams& params) {
  const Caller caller = resolve_caller(state, who, params.id);
  const time::Timestamp now = server_now();
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session& session = session_or_fail(store, caller.session_id);
    model::ProgressRun* run = find_running_run(session, caller.acting, caller.name);
    if (run == nullptr) throw no_running_run_error(session, caller.acting, caller.name);
    // Steps count from 1 here as in `begin_planned_step`; 0 is refused before the subtraction
    // below.
    if (params.step == 0 || params.step > run->steps.size()) {
      throw Error(fmt::format("run `{}` has {} steps, not {}", caller.name, run->steps.size(), params.step));
    }
    begin_run_step(*run, params.step - 1, now);
    queue_run_updated(session, *run, changes, now);
    return *run;
  });
}

namespace {

// A failed end without counted failures tells why through the command's last lines.
void add_tail_failure(model::ProgressRun& run, const model::End& end, model::RunState s, std::size_t k) {
  // Steps with counted failures are left out, as are an empty tail and any end that did not fail.
  if (!end.tail || text::trim(*end.tail).empty() || s != model::RunState::failed || run.steps[k].failed != 0) return;
  model::ProgressFailure failure;
  failure.name = end.exit ? fmt::format("the command ended with exit code {}", *end.exit) : "the command failed";
  failure.excerpt = *end.tail;
  failure.step = k;
  run.failures.push_back(std::move(failure));
}

}  // namespace

// Ends one step, and with it the run unless the step passed, was named in the call and a later
// step still waits.
model::ProgressRun handle_progress_end(ServerState& state, const model::Who& who, const model::End& end) {
  const Caller caller = resolve_caller(state, who, end.id);
  const time::Timestamp now = server_now();
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session& session = session_or_fail(store, caller.session_id);
    model::ProgressRun* run = find_running_run(session, caller.acting, caller.name);
    if (run == nullptr) {
      for (auto it = session.progress.rbegin(); it != session.progress.rend(); ++it) {
        if (it->id != caller.name || it->agent != caller.acting) continue;
        // Changes nothing and queues no event, so a client may send its end twice. Only the newest
        // run of the name and owner is looked at, and an end that names a step is not taken as a
        // repeat.
        if (!end.step && it->state == end.state) return *it;  // a repeat of the end that ended it
        break;
      }
      throw no_running_run_error(session, caller.acting, caller.name);
    }
    // Used as an index from 0; without a step, the one begun last is meant.
    std::size_t k = end.step ? static_cast<std::size_t>(*end.step) : run->step;
    // An index past the end means the last step: in a run of 3 steps, 5 becomes 2. `plan_steps`
    // never leaves a new run without steps, so the subtraction does not wrap.
    k = std::min(k, run->steps.size() - 1);
    model::RunState s = end.state;
    // Counted failures outweigh a reported pass.
    if (s == model::RunState::passed && run->steps[k].failed > 0) s = model::RunState::failed;
    auto& step = run->steps[k];
    // A step that has already ended keeps its state and end time.
    if (step.state == model::RunState::waiting || step.state == model::RunState::running) {
      step.state = s;
      step.ended_at = now;
      step.current.reset();
    }
    run->pid.reset();
    run->updated_at = now;
    add_tail_failure(*run, end, s, k);
    // With steps 0 to 2, a pass of step 0 while step 1 waits keeps the run going. A failure there
    // ends the run, and `finish_run` marks the waiting steps skipped.
    const bool later_waits = std::any_of(run->steps.begin() + static_cast<std::ptrdiff_t>(k) + 1, run->steps.end(),
                                         [](const auto& st) { return st.state == model::RunState::waiting; });
    if (s == model::RunState::passed && end.step && later_waits) {
      queue_run_updated(session, *run, changes, now);
      return *run;
    }
    finish_run(*run, s, end.exit, end.message, now);
    queue_run_ended(session, *run, changes, now);
    return *run;
  });
}

// Marks the run as stopped by `stopper`. The document leads to the session, and an owner in `id`
// limits the search to that owner's runs.
model::ProgressRun handle_progress_stop(ServerState& state, std::string_view document, std::string_view id,
                                        std::string_view stopper) {
  std::optional<std::string> session_id;
  const std::filesystem::path normalized = normalize_document_path(document);
  {
    auto store = state.lock_store();
    const model::Document* found = find_document(store->documents, document, normalized);
    // The id is copied out because the lock ends with this block; the session is looked up again
    // inside the commit.
    if (found != nullptr) session_id = found->session_id;
  }
  if (!session_id) throw Error(fmt::format("the document `{}` belongs to no session", document));
  const time::Timestamp now = server_now();
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session& session = session_or_fail(store, *session_id);
    RunReference ref = split_run_reference(id);
    model::ProgressRun* run = find_running_run(session, ref.owner, ref.name);
    // A block naming the run alone shows any agent's run of that name: the human stops
    // what the block shows, the run without owner first, else the newest that runs.
    if (run == nullptr && !ref.owner) run = newest_running_run(session, ref.name);
    if (run == nullptr) throw Error(fmt::format("no run `{}` runs", id));
    run->stop = std::string(stopper);
    // With a pid, the run stays running and only carries the mark: its next report gets true back
    // from `handle_progress_update`, and the end is still to be reported. Without a pid, the run
    // is finished here at once.
    if (run->pid) {
      queue_run_updated(session, *run, changes, now);
    } else {
      finish_run(*run, model::RunState::stopped, std::nullopt, fmt::format("stopped by {}", stopper), now);
      queue_run_ended(session, *run, changes, now);
    }
    return *run;
  });
}

}  // namespace zenip::server
