// The watchdog of silent runs and the clean-up of old run logs, both run by the
// notifier's ticks.
#include <atomic>
#include <chrono>
#include <system_error>

#include "core/env.hpp"
#include "core/fs_ops.hpp"
#include "progress/silent_run.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"
#include "server/progress_feature/progress_runs.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::server {
namespace {

namespace stdfs = std::filesystem;

// A read-only pass: the lock is held only until this returns, so a tick on which no run needs care
// never starts a commit.
bool any_run_needs_care(ServerState& state, time::Timestamp now) {
  auto store = state.lock_store();
  for (const auto& session : store->sessions) {
    for (const auto& run : session.progress) {
      if (progress::check_silent_run(run, now).kind != progress::SilentVerdict::Kind::nothing) return true;
    }
  }
  return false;
}

constexpr auto week = std::chrono::seconds(604'800);

}  // namespace

// The lock is free between the first pass and the commit, and a run may report or end in that gap.
// Each verdict is therefore worked out again inside the commit, with the same `now`, instead of
// being carried over.
void check_silent_runs(ServerState& state) {
  const time::Timestamp now = server_now();
  if (!any_run_needs_care(state, now)) return;
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    for (auto& session : store.sessions) {
      for (auto& run : session.progress) {
        progress::SilentVerdict verdict = progress::check_silent_run(run, now);
        if (verdict.kind == progress::SilentVerdict::Kind::lose) {
          // The run is finished before its event is queued, so the event is made from a run
          // already in the state `lost`.
          finish_run(run, model::RunState::lost, std::nullopt, verdict.message, now);
          queue_run_ended(session, run, changes, now);
        } else if (verdict.kind == progress::SilentVerdict::Kind::flag) {
          // Holds the time of the last update, not of this check: a run last updated at 12:00:00
          // and flagged at 12:00:40 gets 12:00:00.
          run.reconnecting = run.updated_at;
          queue_run_updated(session, run, changes, now);
        }
      }
    }
  });
}

// Works depth first and returns true when nothing is left in the folder, which tells the calling
// level to delete it. A folder that cannot be listed returns false and so stays.
bool remove_old_logs(const stdfs::path& folder, stdfs::file_time_type cutoff) {
  std::error_code error;
  const auto entries = fs::folder_entries(folder, error);
  if (error) return false;
  bool empty = true;
  for (const auto& entry : entries) {
    std::error_code kind_error;
    // A link to a folder is not entered, so the walk does not leave the tree through it.
    if (entry.is_directory(kind_error) && !entry.is_symlink(kind_error)) {
      if (remove_old_logs(entry.path(), cutoff)) {
        fs::remove(entry.path(), kind_error);
      } else {
        empty = false;
      }
      continue;
    }
    const std::string name = entry.path().filename().string();
    std::error_code time_error;
    const auto written = entry.last_write_time(time_error);
    // The size test keeps a file called just ".log" (4 characters), while "a.log" (5) can go. A
    // file whose time cannot be read is kept.
    const bool old_log = !time_error && written < cutoff && name.size() > 4 && name.ends_with(".log");
    std::error_code remove_error;
    if (!old_log || !fs::remove(entry.path(), remove_error)) empty = false;
  }
  return empty;
}

// Without a home folder there is nothing to clean, so the error ends this pass quietly. The result
// for the top folder is dropped, which is why that folder stays even when empty.
void clean_progress_logs() {
  stdfs::path home;
  try {
    home = settings::home_folder();
  } catch (const std::exception&) {
    return;
  }
  (void)remove_old_logs(home / settings::home_files::progress,
                        std::chrono::file_clock::from_sys(clock::system_now()) - week);
}

}  // namespace zenip::server

namespace zenip::server {

// `fetch_add` gives the count before adding: the first tick sees 0 and cleans, ticks 1 to 43,199
// skip, and 43,200 cleans again.
void progress_sweep(ServerState& state) {
  // The clean-up on the first tick and then once a day (43,200 ticks of 2 seconds).
  if (state.features().progress_sweeps.fetch_add(1) % 43'200 == 0) clean_progress_logs();
  check_silent_runs(state);
}

}  // namespace zenip::server
