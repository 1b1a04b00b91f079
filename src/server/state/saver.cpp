#include "server/state/saver.hpp"

#include <memory>

#include <boost/asio/awaitable.hpp>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "core/env_setting.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/log.hpp"
#include "server/async/runtime.hpp"
#include "server/persist/journal_file.hpp"
#include "server/state/server_state.hpp"
#include "server/persist/file.hpp"
#include "server/persist/layout.hpp"
#include "server/state/journal.hpp"
#include "server/async/signal.hpp"

namespace zenip::server {

namespace {

constexpr std::string_view state_target = "zenip::server::state";

// A timer cannot count further than this; a larger period waits as long as this.
constexpr std::chrono::milliseconds longest_period = std::chrono::hours(24 * 365 * 100);

// A save that breaks down (beyond the failures save_store logs itself) is logged and
// is no reason to stop saving.
void save_guarded(ServerState& state) {
  try {
    save_store(state);
  } catch (...) {
    log::error(state_target, "the store saver's save ended: {}", current_error().message());
  }
}

async::Task<void> store_saver_task(std::shared_ptr<ServerState> state, async::Runtime& runtime) {
  // No try block around a co_await here: GCC 12 destroys the temporaries of such an
  // expression twice. The work catches what it throws itself.
  std::function<void()> save = [state] { save_guarded(*state); };
  for (;;) {
    co_await state->saver_wake->wait();
    co_await async::sleep_for(store_save_period());
    co_await runtime.run_blocking(save);
  }
}

[[noreturn]] void fail_file(const std::string& context, int error_number) {
  throw Error(context, Error::from_errno(error_number));
}

}  // namespace

bool save_store(ServerState& state) {
  std::lock_guard save(state.save_lock);
  if (!state.dirty.exchange(false)) return true;
  if (Journal* journal = state.journal()) {
    // The journal's copy is the store as its entries leave it: the save writes that,
    // and the state lock is held only to bring it up to date.
    if (journal->checkpoint()) return true;
    state.dirty = true;
    return false;
  }
  try {
    // A copy under the state lock costs a fraction of writing the bytes, so the lock is
    // held for the copy alone and the bytes are built after. The copy goes into the
    // last save's, whose memory it reuses.
    state.save_copy = *state.lock_store();
    // The file's hash noted at start is no longer the file's: a journal started later
    // reads the file for it.
    state.journal_replay->state_known = false;
    state.journal_replay->state_file = {};
    persist::write_file_atomically(state.state_path, persist::write_store(state.save_copy));
    return true;
  } catch (...) {
    log::error(state_target, "could not persist state: {}", current_error().message());
    state.dirty = true;
    return false;
  }
}

bool save_store_at_shutdown(ServerState& state) {
  if (save_store(state) || save_store(state)) return true;
  log::error(state_target, "the changes since the last save are lost: {} could not be written at shutdown",
             state.state_path.string());
  return false;
}

std::chrono::milliseconds parse_save_period(std::optional<std::string_view> value) {
  constexpr std::chrono::milliseconds fallback(1000);
  const auto ms = value ? parse_setting_number(*value) : std::nullopt;
  if (!ms || *ms < 0) return fallback;
  return std::min(std::chrono::milliseconds(*ms), longest_period);
}

std::chrono::milliseconds store_save_period() {
  return parse_save_period(env_text("ZENIP_SAVE_EVERY_MS"));
}

void start_store_saver(const std::shared_ptr<ServerState>& state, async::Runtime& runtime) {
  // The journal first: from the moment commits stop saving on their own thread, each
  // is in the journal before its answer.
  state->start_journal();
  if (state->saver_running.exchange(true)) return;
  runtime.spawn(store_saver_task(state, runtime), "the store saver");
}

void write_atomically(const std::filesystem::path& path, std::string_view bytes) {
  // The book's own files: the umask decides their rights, as for any file the human makes.
  auto failure = fs::replace_file(path, bytes, {.mode = 0644, .exact_mode = false, .flush = false});
  if (!failure) return;
  if (failure->step == fs::ReplaceFailure::Step::replacing) fail_file("cannot replace " + path.string(), failure->error_number);
  fail_file("cannot write " + failure->temporary.string(), failure->error_number);
}

}  // namespace zenip::server
