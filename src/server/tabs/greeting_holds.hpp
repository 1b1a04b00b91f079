#pragma once
// The first page's wait for its channel: the HTML of a page the server drew is sent
// whole but its last part, which waits until the channel the page opened from its head
// has been greeted (or a short while has passed). The page's first frame comes only
// once the HTML is read to its end, so it shows the top bar's "live" where the greeting
// came in that while, instead of "connecting" and a frame later "live".
//
// Each drawn page gets a token of its own (`open`), written into its HTML; the page
// opens its channel naming it, and the channel, once it has sent its greeting, releases
// it (`greeted`). `wait` returns when the token is released or the while has passed,
// and forgets the token. A release before the wait, or of a token no page waits for,
// is kept until the wait comes or the token is forgotten. Tokens never waited for (a
// HEAD request, an answer never sent) are forgotten a minute after they were made.
// Thread-safe: one lock, held for short runs only, never across a wait.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/async/task.hpp"

namespace zenip::server::async {
class WakeSignal;
}

namespace zenip::server::tabs {

class GreetingHolds {
 public:
  GreetingHolds();
  ~GreetingHolds();
  GreetingHolds(const GreetingHolds&) = delete;
  GreetingHolds& operator=(const GreetingHolds&) = delete;

  // A new token (32 hexadecimal digits), waited for from now on.
  std::string open();
  // The channel that named `token` has been greeted.
  void greeted(std::string_view token);
  // Until `token` is released, `longest` at most; the token is forgotten after.
  async::Task<void> wait(std::string token, std::chrono::milliseconds longest);
  // How many tokens are held (for tests).
  std::size_t held() const;

 private:
  struct Hold {
    std::shared_ptr<async::WakeSignal> released;
    std::chrono::steady_clock::time_point made;
  };
  void forget_stale(std::chrono::steady_clock::time_point now);

  mutable std::mutex lock_;
  std::unordered_map<std::string, Hold> holds_;
};

// A token as `open` makes them: 32 lowercase hexadecimal digits.
bool is_greeting_token(std::string_view text);

}  // namespace zenip::server::tabs
