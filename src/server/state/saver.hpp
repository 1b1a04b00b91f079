#pragma once
// Writing the store back to state.json, and the file writer the state's handlers use.
//
// Every commit marks the store dirty. Before the store saver runs, the committing
// thread saves at once; once it runs, a commit only wakes it, and the saver sleeps
// one period (ZENIP_SAVE_EVERY_MS, default 1 s, read again each cycle) and then saves
// on the blocking pool, so a burst of changes costs one write. The wake-up keeps one
// pending wake, so a change made while the saver sleeps or saves is written by this
// cycle or by one more.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace zenip::server {

class ServerState;
namespace async {
class Runtime;
}

// Takes save_lock; when the dirty flag was set and the journal runs, its full save;
// else, when the dirty flag was set (cleared in the same exchange) copies
// the store under the state lock and writes it after releasing it. A failure is logged
// as "could not persist state: {}" and sets the flag again, so the next save retries.
// True unless a write failed.
bool save_store(ServerState& state);

// At shutdown, after the server stopped serving: a save that fails is tried once more;
// when that fails too the loss is logged at error level, naming the file. True when
// the store is on disk.
bool save_store_at_shutdown(ServerState& state);

// The saver's period: ZENIP_SAVE_EVERY_MS as a decimal count of milliseconds (one
// leading "+" allowed, 0 means no wait) that fits an unsigned 64-bit number; missing,
// empty, signed, not a whole number or too large: 1 second.
std::chrono::milliseconds store_save_period();
std::chrono::milliseconds parse_save_period(std::optional<std::string_view> value);

// Starts the journal's writer (state/journal.hpp), sets saver_running and starts the
// saver task on the runtime; once per server. From then on a save is the journal's
// full save: state.json written from its copy, and a new journal.
void start_store_saver(const std::shared_ptr<ServerState>& state, async::Runtime& runtime);

// Replaces a file through a temporary sibling only this writer uses (fs::replace_file)
// and a rename. Fails with "cannot write <temporary path>" or "cannot replace <path>"
// and the system's text; the target is never left half-written.
void write_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zenip::server
