#include "server/tabs/greeting_holds.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/env.hpp"
#include "core/random.hpp"
#include "server/async/signal.hpp"

namespace zenip::server::tabs {

namespace {

// A token not waited for in this while is left by its page for good.
constexpr std::chrono::minutes stale_after{1};

}  // namespace

GreetingHolds::GreetingHolds() = default;
GreetingHolds::~GreetingHolds() = default;

bool is_greeting_token(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void GreetingHolds::forget_stale(std::chrono::steady_clock::time_point now) {
  for (auto it = holds_.begin(); it != holds_.end();) {
    if (now - it->second.made > stale_after) it = holds_.erase(it);
    else ++it;
  }
}

std::string GreetingHolds::open() {
  std::string token = random_hex(16);
  const auto now = clock::steady_now();
  std::lock_guard guard(lock_);
  forget_stale(now);
  holds_[token] = Hold{std::make_shared<async::WakeSignal>(), now};
  return token;
}

void GreetingHolds::greeted(std::string_view token) {
  std::shared_ptr<async::WakeSignal> released;
  {
    std::lock_guard guard(lock_);
    auto found = holds_.find(std::string(token));
    if (found == holds_.end()) return;
    released = found->second.released;
  }
  // Kept pending when the wait has not begun: it then returns at once.
  released->notify_one();
}

async::Task<void> GreetingHolds::wait(std::string token, std::chrono::milliseconds longest) {
  using namespace boost::asio::experimental::awaitable_operators;
  std::shared_ptr<async::WakeSignal> released;
  {
    std::lock_guard guard(lock_);
    auto found = holds_.find(token);
    if (found != holds_.end()) released = found->second.released;
  }
  // The while is the network's, on the wall's time: a server run on a clock of its
  // own (which moves only when told) must not hold a page's end until it is told.
  if (released) {
    // seam: timed wait: the network's while
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, longest);
    co_await (released->wait() || timer.async_wait(boost::asio::use_awaitable));
  }
  std::lock_guard guard(lock_);
  holds_.erase(token);
}

std::size_t GreetingHolds::held() const {
  std::lock_guard guard(lock_);
  return holds_.size();
}

}  // namespace zenip::server::tabs
