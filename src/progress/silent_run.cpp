/*
 * Judges one run from its record, its process and the time handed in. State, process id and length
 * of silence are settled before the process is probed. Nothing is kept between calls, so flagging
 * only once rests on the run's `reconnecting` field.
 */
#include "progress/silent_run.hpp"

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/env_setting.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"

namespace zenip::progress {
namespace {

// The nanosecond part may be negative and then takes back from the seconds: 1.9 s to 3.1 s is 2000
// - 800 = 1200 ms.
std::int64_t millis_between(time::Timestamp from, time::Timestamp to) {
  return (to.seconds - from.seconds) * 1000 + (static_cast<std::int64_t>(to.nanos) - from.nanos) / 1'000'000;
}

// A process that ended but was not reaped still answers kill(pid, 0); /proc tells.
bool is_zombie(std::uint64_t pid) {
  const std::optional<std::string> stat = fs::read_regular_file("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return false;
  const std::string text = stat->substr(0, stat->find('\n'));
  // The name in brackets may hold brackets itself, so the last one counts: in `12 (a) b) Z 1` the
  // state follows the second `)`.
  std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

constexpr std::int64_t hour_ms = 3600 * 1000;

}  // namespace

std::int64_t silent_limit_ms() {
  return env_number("ZENIP_PROGRESS_SILENT_MS").value_or(30'000);
}

bool process_alive(std::uint64_t pid) {
  if (pid == 0 || pid > 0x7FFFFFFFull) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  return !is_zombie(pid);
}

SilentVerdict check_silent_run(const model::ProgressRun& run, time::Timestamp now) {
  if (run.state != model::RunState::running || !run.pid) return {};
  const std::int64_t silent = millis_between(run.updated_at, now);
  if (silent < silent_limit_ms()) return {};
  if (!process_alive(*run.pid)) return {SilentVerdict::Kind::lose, "its command ended without a word"};
  // A limit of an hour or more leaves no room for the flag: a run past it is lost at once.
  if (silent < hour_ms) return run.reconnecting ? SilentVerdict{} : SilentVerdict{SilentVerdict::Kind::flag, {}};
  return {SilentVerdict::Kind::lose, "its command did not reach the server for an hour"};
}

}  // namespace zenip::progress
