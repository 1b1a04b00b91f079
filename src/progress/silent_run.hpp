#pragma once
// The watchdog's verdict on one run: a running run whose reporting process has been
// silent for longer than ZENIP_PROGRESS_SILENT_MS (30 s unless set) is probed; a
// process that is gone loses the run, a living one is flagged as reconnecting once,
// and an hour of silence loses it too. Changes nothing itself.
#include <cstdint>
#include <optional>
#include <string>

#include "core/time.hpp"
#include "model/progress/progress.hpp"

namespace zenip::progress {

struct SilentVerdict {
  enum class Kind { nothing, flag, lose };
  Kind kind = Kind::nothing;
  std::string message;  // why the run is lost
};

SilentVerdict check_silent_run(const model::ProgressRun& run, time::Timestamp now);

// Whether a process with that id runs: kill(pid, 0) succeeds or is refused (EPERM).
// 0 and ids beyond a pid's range count as gone (kill never sees 0 or -1). A zombie
// (ended, not yet reaped) counts as gone.
bool process_alive(std::uint64_t pid);

// ZENIP_PROGRESS_SILENT_MS in milliseconds, or 30,000.
std::int64_t silent_limit_ms();

}  // namespace zenip::progress
