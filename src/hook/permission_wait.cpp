/*
 * Sends a permission request to the server and holds on until a decision, the deadline or Ctrl+C.
 * permission_wait_deadline fixes one deadline for all attempts and sets up the interrupt pipe,
 * then send_permission_ask loops over call_server, and read_permission_decision sorts the reply.
 * Two endings must stay apart: none means the hook has no decision to pass on, while not_decided
 * is a real denial marked as expired. The signal handler shares just interrupt_write_fd with the
 * rest.
 */
#include "hook/permission_wait.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <limits>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "hook/input.hpp"
#include "model/shared/permission.hpp"
#include "model/permissions/permission_params.hpp"
#include "settings/settings.hpp"

namespace zenip::hook {

namespace {

constexpr std::chrono::seconds retry_pause{1};
constexpr std::chrono::milliseconds withdraw_limit{1500};

PermissionAnswer not_decided() {
  return {std::nullopt, std::string(model::permission_expired_message), model::Behavior::deny, true};
}

// Ctrl+C while the hook waits: the handler writes one byte into a pipe the wait polls.
int interrupt_write_fd = -1;

void on_interrupt(int) {
  if (interrupt_write_fd >= 0) {
    char byte = 1;
    // seam: signal handler: it may make only async-signal-safe calls, and the file layer's write takes locks.
    [[maybe_unused]] auto ignored = ::write(interrupt_write_fd, &byte, 1);
  }
}

// The read end of the interrupt pipe, or -1 when it cannot be set up (the wait then
// ends at once, as the interrupt branch completes when it cannot listen).
int listen_for_interrupt() {
  int fds[2];
  // Non-blocking, so the handler's write returns even if repeated interrupts have filled the pipe.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  // Set before sigaction installs the handler, which would otherwise find -1 and drop an early
  // Ctrl+C.
  interrupt_write_fd = fds[1];
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGINT, &action, nullptr) != 0) return -1;
  return fds[0];
}

// Passes no interrupt descriptor: nothing drains the pipe, so after Ctrl+C it stays readable and
// would cut this call short at once. The withdrawal has its own limit of 1500 ms instead, and its
// outcome is ignored.
void send_permission_withdraw(const std::string& key) {
  call_entry<methods::permission_withdraw>(model::WithdrawParams{key}, clock::steady_now() + withdraw_limit);
}

// The request's key when it is a text: what a withdrawal names.
std::optional<std::string> key_of(const json::object& request) {
  const auto* key = request.if_contains("key");
  if (key == nullptr || !key->is_string()) return std::nullopt;
  return std::string(key->get_string());
}

std::optional<PermissionAnswer> send_permission_ask(const json::object& request, Clock::time_point deadline,
                                                    int interrupt_fd) {
  const auto key = key_of(request);
  // Tells a server that was reached and went away from one that was not there. While this is
  // false, no_server ends the wait; after a lost call the same outcome may be a restart in
  // progress and is retried.
  bool connected_once = false;
  for (;;) {
    if (clock::steady_now() >= deadline) return not_decided();
    CallResult call = call_server(methods::permission_ask.name, request, deadline, interrupt_fd);
    switch (call.outcome) {
      case CallOutcome::answered:
        return read_permission_decision(call.result);
      case CallOutcome::error_reply:
        return std::nullopt;
      case CallOutcome::timed_out:
        return not_decided();
      case CallOutcome::interrupted: {
        if (key) send_permission_withdraw(*key);
        return std::nullopt;
      }
      case CallOutcome::no_server:
        if (!connected_once) return std::nullopt;
        break;
      case CallOutcome::lost:
        connected_once = true;
        break;
    }
    // Near the deadline the pause shrinks to what is left: with 400 ms to go it lasts 400 ms, not
    // a second.
    const auto pause = std::min(deadline, clock::steady_now() + retry_pause);
    if (!sleep_until(pause, interrupt_fd)) {
      if (key) send_permission_withdraw(*key);
      return std::nullopt;
    }
  }
}

}  // namespace

// "+90" gives 90, while "+", "-5", "1.5" and "90s" give none. After the digit check the conversion
// can fail only on overflow.
std::optional<std::uint64_t> parse_permission_wait(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t seconds = 0;
  auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (failed != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return seconds;
}

std::uint64_t permission_wait_secs() {
  // Text that does not parse falls through to the setting, not straight to the default; "0" does
  // parse and stands.
  if (const char* env = std::getenv("ZENIP_PERMISSION_WAIT"); env != nullptr && text::is_valid_utf8(env)) {
    if (auto seconds = parse_permission_wait(env)) return *seconds;
  }
  if (auto setting = settings::setting_value("developer.permission_wait")) {
    // The integer may be held as unsigned or signed, so both kinds are read; a negative one or
    // another type leaves the default.
    if (setting->is_uint64()) return setting->get_uint64();
    if (setting->is_int64() && setting->get_int64() >= 0) return static_cast<std::uint64_t>(setting->get_int64());
  }
  return default_permission_wait_secs;
}

Clock::time_point permission_deadline(Clock::time_point now, std::uint64_t seconds) {
  using Seconds = std::chrono::duration<std::uint64_t>;
  // Compared in whole seconds before adding, because now plus a huge count would overflow. A count
  // of 2^64-1 gives the clock's end, and 86460 a point one day and one minute ahead.
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() - now).count();
  if (room <= 0 || seconds >= static_cast<std::uint64_t>(room)) return Clock::time_point::max();
  return now + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
}

std::string permission_key() {
  const auto since_epoch = clock::system_now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  // Process 4321 at 1700000000 s after the epoch gives "4321-1700000000000000000"; a system clock
  // before the epoch counts as 0.
  return std::to_string(::getpid()) + "-" + std::to_string(nanos < 0 ? 0 : nanos);
}

std::optional<PermissionAnswer> read_permission_decision(const json::value& result) {
  const auto* object = result.if_object();
  if (object == nullptr) return std::nullopt;
  const auto* handled = object->if_contains("handled");
  if (handled == nullptr || !handled->is_bool() || !handled->get_bool()) return std::nullopt;
  const auto* request = object->if_contains("request");
  const auto* decision = request && request->is_object() ? request->get_object().if_contains("decision") : nullptr;
  if (decision == nullptr || !decision->is_object()) return std::nullopt;
  const json::object& fields = decision->get_object();
  PermissionAnswer answer;
  if (const auto* by = fields.if_contains("by"); by != nullptr && by->is_string()) {
    // These two leave the hook nothing to pass on, whatever behavior the decision holds.
    if (by->get_string() == "terminal" || by->get_string() == "withdrawn") return std::nullopt;
    answer.expired = by->get_string() == "expired";
  }
  if (const auto* option = fields.if_contains("option"); option != nullptr && option->is_string()) {
    answer.option = std::string(option->get_string());
  }
  // Required, unlike option and message: a missing or unknown behavior gives none instead of the
  // deny that PermissionAnswer starts with.
  const auto* behavior = fields.if_contains("behavior");
  if (behavior == nullptr || !behavior->is_string()) return std::nullopt;
  if (behavior->get_string() == "allow") {
    answer.behavior = model::Behavior::allow;
  } else if (behavior->get_string() == "deny") {
    answer.behavior = model::Behavior::deny;
  } else {
    return std::nullopt;
  }
  if (const auto* message = fields.if_contains("message"); message != nullptr && message->is_string()) {
    answer.message = std::string(message->get_string());
  }
  return answer;
}

std::optional<PermissionAnswer> permission_wait_deadline(const json::object& request) {
  const auto deadline = permission_deadline(clock::steady_now(), permission_wait_secs());
  // A wait of 0 seconds ends here, denied as expired without the server being asked.
  if (clock::steady_now() >= deadline) return not_decided();
  const int interrupt_fd = listen_for_interrupt();
  if (interrupt_fd < 0) return std::nullopt;
  return send_permission_ask(request, deadline, interrupt_fd);
}

std::optional<json::value> permission_ask_hook(const json::value& input) {
  if (!input.is_object()) return std::nullopt;
  // The plugin writes the request in the server's own words: it goes as given, with
  // only the caller ours and a key of our own when it brought none. A request the
  // server refuses gets no answer, and the agent's own prompt decides.
  json::object request = input.get_object();
  request["caller"] = record::to_value(hook_caller());
  if (!request.contains("key")) request["key"] = permission_key();
  auto answer = permission_wait_deadline(request);
  if (!answer) return std::nullopt;
  json::value message = nullptr;
  if (answer->message) {
    message = json::value(*answer->message);
  } else if (answer->expired) {
    message = json::value(model::permission_expired_message);
  }
  // An absent option or message is written as null, so the three keys are there in each answer.
  return json::object{{"option", answer->option ? json::value(*answer->option) : json::value(nullptr)},
                      {"behavior", answer->behavior == model::Behavior::allow ? "allow" : "deny"},
                      {"message", std::move(message)}};
}

}  // namespace zenip::hook
