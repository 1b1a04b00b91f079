/*
 * Runs herdr for actions on a pane and turns each unsuccessful end into an Error with a readable
 * text. Keys and typed text both pass through run_herdr, while reading a pane goes through
 * read_agent_pane_text and its shorter limit. None of the senders takes a pane lock itself; the
 * caller gets it from PaneLocks first and keeps it for the whole sequence.
 */
#include "agent/herdr_run.hpp"

#include <memory>
#include <thread>

#include "agent/herdr.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/json.hpp"
#include "core/process.hpp"
#include "core/program_output.hpp"
#include "core/text.hpp"

namespace zenip::agent {

std::string herdr_failure_text(const std::string& stderr_text) {
  try {
    json::value error = json::parse(stderr_text);
    boost::system::error_code ec;
    const json::value* code = error.find_pointer("/error/code", ec);
    const json::value* message = error.find_pointer("/error/message", ec);
    // Both parts must be strings: code "not_found" with message "no pane" gives "not_found: no
    // pane". JSON of another shape falls through to the trimmed text, like text that is not JSON.
    if (code != nullptr && message != nullptr && code->is_string() && message->is_string()) {
      return std::string(code->get_string()) + ": " + std::string(message->get_string());
    }
  } catch (const std::exception&) {
    // not JSON: the text itself
  }
  std::string trimmed(text::trim(stderr_text));
  return trimmed.empty() ? "herdr failed" : trimmed;
}

std::string run_herdr(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  process::ProgramRun ran = process::run_for_output(
      herdr_command(), args, std::chrono::duration_cast<std::chrono::milliseconds>(herdr_run_time_limit), env);
  switch (ran.end) {
    // The output is a member of `ran`, which a plain return would copy, hence the move.
    case process::RunEnd::answered: return std::move(ran.output);
    // Not startable (not found, no permission, herdr off): the system's own words.
    case process::RunEnd::not_started: throw Error(ran.start_failure);
    case process::RunEnd::timed_out: throw Error("herdr did not answer in time");
    case process::RunEnd::failed: break;
  }
  throw Error(herdr_failure_text(ran.errors));
}

void send_keys_to_pane(const std::string& pane, const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"agent", "send-keys", pane};
  args.insert(args.end(), keys.begin(), keys.end());
  run_herdr(args);
}

void send_text_to_pane(const std::string& pane, const std::string& command, const std::string& answer) {
  using namespace std::chrono_literals;
  // The text is typed without being confirmed; Enter follows as a key of its own after a pause. A
  // step that fails throws and ends the sequence there, with the earlier input already sent.
  run_herdr({"pane", "send-text", pane, command});
  clock::sleep_for(400ms);
  send_keys_to_pane(pane, {"enter"});
  clock::sleep_for(800ms);  // the agent tool opens its picker
  run_herdr({"pane", "send-text", pane, answer});
  clock::sleep_for(600ms);
  send_keys_to_pane(pane, {"enter"});
  // Holds the caller, and with it the pane's lock, until the tool has had time to take the answer
  // (400 + 800 + 600 + 600 = 2400 ms).
  clock::sleep_for(600ms);
}

std::string read_pane_text_or_fail(const std::string& pane) {
  auto text = read_agent_pane_text(pane);
  // Only a failed read throws; an empty pane is returned as empty text.
  if (!text) throw Error("herdr could not read the pane");
  return *text;
}

std::unique_lock<std::mutex> PaneLocks::lock(const std::string& pane) {
  std::mutex* lock = nullptr;
  {
    // Guards the map alone and is released before the pane's mutex is awaited; otherwise one busy
    // pane would hold up callers of all the others.
    std::lock_guard guard(table_lock_);
    auto& slot = locks_[pane];
    if (!slot) slot = std::make_unique<std::mutex>();
    lock = slot.get();
  }
  // Waits here while another caller holds the pane. The mutex is not recursive, so a holder must
  // not ask for the same pane again, and the returned lock must not outlive this object.
  return std::unique_lock<std::mutex>(*lock);
}

}  // namespace zenip::agent
