#pragma once
// Progress runs in the server's state: a session keeps its runs in `progress`, in the
// order they were started; every lookup walks from the end, so the newest is found
// first. A run belongs to the agent in its `agent` (or to nobody); callers name one
// by a reference, "owner/name" for another agent's run or the name alone.
//
// The operations of the progress methods: start, step, end and stop change a run's
// life; update, show and log are the reports while it runs and the reading back.
// Each takes the state lock itself (never across file work) and commits its events:
// `progress_updated` and `session_updated` are transient, `progress_ended` is logged,
// so the notifier and `events.wait` see how a run ended.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time.hpp"
#include "model/decoded/decoded.hpp"
#include "model/progress/progress.hpp"
#include "model/progress/progress_params.hpp"
#include "model/progress/progress_results.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server {

class ServerState;
struct ChangeList;

struct RunReference {
  std::optional<std::string> owner;
  std::string name;
};
// "list-marks/e2e" gives owner list-marks and name e2e; no "/" (or one in front): the
// whole text is the name.
RunReference split_run_reference(std::string_view reference);

// The name of a run the acting agent may change: fails "the run `o/n` belongs to o; ..."
// when the reference names another owner.
std::string own_run_name(std::string_view reference, const std::optional<std::string>& acting);

// Fails "name the run with a word, `e2e`" for a name that is empty or holds white
// space, a "/", a "\", NUL or another control character, or is "." or "..": the name
// becomes a folder of the run's log path.
void check_run_name(std::string_view name);

// <home>/progress/<session>[/<agent>]/<name>/<YYYY-MM-DD-HHMMSS>.log; fails like the
// name check when the joined path would leave <home>/progress.
std::filesystem::path run_log_path(const std::filesystem::path& home, std::string_view session_id,
                                   const std::optional<std::string>& agent, std::string_view name, time::Timestamp now);

model::ProgressRun* find_running_run(model::Session& session, const std::optional<std::string>& owner,
                                     std::string_view name);
void begin_run_step(model::ProgressRun& run, std::size_t k, time::Timestamp now);
void finish_run(model::ProgressRun& run, model::RunState state, std::optional<std::int32_t> exit,
                std::optional<std::string> message, time::Timestamp now);
// Keeps at most 6 runs of one name and owner, the newest whole, the other five without lines.
void prune_runs(model::Session& session, const std::optional<std::string>& owner, std::string_view name);
std::uint64_t run_elapsed_secs(const model::ProgressRun& run, time::Timestamp now);
void queue_run_updated(model::Session& session, const model::ProgressRun& run, ChangeList& changes,
                       time::Timestamp now);
void queue_run_ended(model::Session& session, const model::ProgressRun& run, ChangeList& changes,
                     time::Timestamp now);

using StartedRun = model::ProgressStarted;

StartedRun handle_progress_start(ServerState& state, const model::Who& who, const model::Start& start);
model::ProgressRun handle_progress_step(ServerState& state, const model::Who& who, const model::StepParams& step);
model::ProgressRun handle_progress_end(ServerState& state, const model::Who& who, const model::End& end);
model::ProgressRun handle_progress_stop(ServerState& state, std::string_view document, std::string_view id,
                                        std::string_view stopper);

// Applies the figures of a running command; true when somebody asked to stop the run.
bool handle_progress_update(ServerState& state, const model::UpdateParams& params);

using ShownRuns = model::ProgressShown;
ShownRuns handle_progress_show(ServerState& state, const model::Who& who, const std::optional<std::string>& id);

// Which part of a log a reader asks for.
struct LogWindow {
  enum class Mode { tail, around, after };
  Mode mode = Mode::tail;
  std::uint32_t line = 0;     // around: the line; after: the lines the reader has
  std::uint64_t offset = 0;   // after: where those lines end
};
using LogLine = model::ProgressLogLine;
using LogPage = model::ProgressLogPage;
LogPage handle_progress_log(ServerState& state, const model::LogParams& params);

// Reads a window of a log file in one streaming pass: only complete lines count; a
// file that cannot be read is an empty page.
LogPage read_log_window(const std::filesystem::path& path, const LogWindow& window, std::size_t limit);

// The watchdog step: runs whose reporting process fell silent become `reconnecting`
// or `lost`. Idle checks take the lock briefly, change nothing and save nothing.
void check_silent_runs(ServerState& state);
// Deletes log files under <home>/progress last written more than a week ago, and the
// folders that leaves empty (never "progress" itself).
void clean_progress_logs();
bool remove_old_logs(const std::filesystem::path& folder, std::filesystem::file_time_type cutoff);
// The notifier's progress step: the watchdog on every tick, the clean-up on the first
// tick and then once a day.
void progress_sweep(ServerState& state);

}  // namespace zenip::server
