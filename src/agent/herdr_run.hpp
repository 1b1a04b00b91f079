#pragma once
// herdr as the server drives it: one command line per action on a pane, its output
// read by the caller. `run_herdr` is the single runner; pressing keys and typing a
// slash command with its answer are built on it. These block (they run herdr and
// pause between keys): call them on the blocking pool.
//
// Keystrokes of two callers must not interleave in one pane (a push could land in an
// open picker), so every key sequence holds the pane's lock for its whole length (the
// locks are the server's, server/features.hpp):
//
//   auto held = state.features().pane_locks.lock(pane);
//   send_keys_to_pane(pane, {"esc"});
//   clock::sleep_for(800ms);
//   send_keys_to_pane(pane, {"ctrl+u"});
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zenip::agent {

// A whole run of herdr gets this long before "herdr did not answer in time".
inline constexpr std::chrono::seconds herdr_run_time_limit{70};

// Runs the herdr program (herdr_command) with `args` and returns its standard output
// (invalid UTF-8 replaced). Fails (zenip::Error) with the system's error when it cannot
// start (also when the integration is off), "herdr did not answer in time", or, on a
// failing exit, "<code>: <message>" from a JSON error on standard error, else standard
// error trimmed, else "herdr failed". `env` pairs go to the child only, never on argv.
std::string run_herdr(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});

// The failure text of a herdr run that exited unsuccessfully with `stderr_text`.
std::string herdr_failure_text(const std::string& stderr_text);

// `herdr agent send-keys <pane> <keys...>`, all keys in one command line.
void send_keys_to_pane(const std::string& pane, const std::vector<std::string>& keys);

// Types `command` (a slash command), confirms it, then types `answer` for its picker
// and confirms that, with the pauses the agent tools need (about 2.4 s in all).
void send_text_to_pane(const std::string& pane, const std::string& command, const std::string& answer);

// What the pane shows now, or "herdr could not read the pane".
std::string read_pane_text_or_fail(const std::string& pane);

// One lock per pane, held while one caller sends a key sequence into it; kept for the
// life of its server (panes are few).
class PaneLocks {
 public:
  std::unique_lock<std::mutex> lock(const std::string& pane);

 private:
  std::mutex table_lock_;
  std::map<std::string, std::unique_ptr<std::mutex>> locks_;  // never removed, so a lock stays put
};

}  // namespace zenip::agent
