#pragma once
// A headless Chromium-based browser driven over the DevTools protocol on a pipe, not a
// port: the browser reads commands from its descriptor 3 and writes answers and events
// to its descriptor 4, each message JSON ended by a NUL byte. Nothing listens on the
// network, so no other program on the machine can reach the browser.
//
// The browser runs in a process group of its own with a fresh profile folder; letting
// go of the object closes it (asks, then kills the group) and removes the profile.
// Every wait is bounded by the deadline given at the start.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace zenip::browser {

class DevtoolsBrowser {
 public:
  // Starts `program` headless. Fails with "starting <program>: <reason>".
  DevtoolsBrowser(const std::filesystem::path& program, std::chrono::steady_clock::time_point deadline);
  ~DevtoolsBrowser();
  DevtoolsBrowser(const DevtoolsBrowser&) = delete;
  DevtoolsBrowser& operator=(const DevtoolsBrowser&) = delete;

  // Sends one command (to a page when `session` is not empty) and gives its `result`.
  // An error answer fails with the protocol's message; a browser that ends or a passed
  // deadline fail too. Events that come meanwhile are kept for wait_event.
  json::value call(std::string_view method, json::object params, std::string_view session = {});

  // Waits for an event of `method` from `session` (events already kept count) and
  // gives its params.
  json::value wait_event(std::string_view method, std::string_view session);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Standard Base64 with padding; fails with "the browser sent invalid base64" on
// anything else.
std::string decode_base64(std::string_view text);

}  // namespace zenip::browser
