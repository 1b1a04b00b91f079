#include "server/async/signal.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "server/async/waiter.hpp"

namespace zenip::server::async {

struct WakeSignal::Core {
  std::mutex mutex;
  bool pending = false;
  std::deque<detail::WaiterRef> waiting;

  // Hands one wake to the first live waiter; keeps it pending when there is none (nor
  // any that can still be woken, as when the io_context of the ones listed ends).
  void wake_one() {
    for (;;) {
      std::optional<detail::WaiterRef> waiter;
      {
        std::lock_guard lock(mutex);
        if (waiting.empty()) {
          pending = true;
          return;
        }
        waiter = std::move(waiting.front());
        waiting.pop_front();
      }
      if (waiter->wake(/*handed=*/true)) return;
    }
  }
};

namespace detail {

// Leaves the waiting list on every way out of a wait; a wake handed to a waiter that
// then stopped listening (cancelled) passes on, so notify_one is never lost.
class WaitRegistration {
 public:
  WaitRegistration(std::shared_ptr<WakeSignal::Core> core, std::shared_ptr<detail::Waiter> waiter)
      : core_(std::move(core)), waiter_(std::move(waiter)) {}
  ~WaitRegistration() {
    if (done_) return;
    bool still_listed = false;
    {
      std::lock_guard lock(core_->mutex);
      auto& list = core_->waiting;
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& w) { return w.refers_to(waiter_); });
      if (it != list.end()) {
        list.erase(it);
        still_listed = true;
      }
    }
    if (!still_listed && waiter_->handed) core_->wake_one();
  }
  void done() { done_ = true; }

 private:
  std::shared_ptr<WakeSignal::Core> core_;
  std::shared_ptr<detail::Waiter> waiter_;
  bool done_ = false;
};

}  // namespace detail

WakeSignal::WakeSignal() : core_(std::make_shared<Core>()) {}
WakeSignal::~WakeSignal() = default;

void WakeSignal::notify_one() { core_->wake_one(); }

void WakeSignal::notify_all() {
  std::deque<detail::WaiterRef> woken;
  {
    std::lock_guard lock(core_->mutex);
    woken.swap(core_->waiting);
  }
  for (auto& waiter : woken) waiter.wake();
}

Task<void> WakeSignal::wait() {
  auto core = core_;
  {
    std::lock_guard lock(core->mutex);
    if (core->pending) {
      core->pending = false;
      co_return;
    }
  }
  auto waiter = std::make_shared<detail::Waiter>(co_await boost::asio::this_coro::executor);
  {
    std::lock_guard lock(core->mutex);
    if (core->pending) {
      core->pending = false;
      co_return;
    }
    core->waiting.emplace_back(waiter);
  }
  detail::WaitRegistration registration(core, waiter);
  co_await waiter->sleep();
  registration.done();
}

}  // namespace zenip::server::async
