#include "server/async/waiter.hpp"

#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/query.hpp>

namespace zenip::server::async::detail {

namespace asio = boost::asio;

namespace {

// Holds an io_context's gate. An execution context shuts its services down newest
// first, and this one is made after the channels' service (see Waiter), so the gate
// closes before any channel's receives are dropped.
class WakeGateService : public asio::execution_context::service {
 public:
  static inline asio::execution_context::id id;
  explicit WakeGateService(asio::execution_context& context)
      : asio::execution_context::service(context), gate(std::make_shared<WakeGate>()) {}
  const std::shared_ptr<WakeGate> gate;

 private:
  void shutdown() override { gate->close(); }
};

}  // namespace

bool WakeGate::enter() {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  ++inside_;
  return true;
}

void WakeGate::leave() {
  std::lock_guard lock(mutex_);
  if (--inside_ == 0) left_.notify_all();
}

void WakeGate::close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  left_.wait(lock, [&] { return inside_ == 0; });
}

std::shared_ptr<WakeGate> WakeGate::of(const asio::any_io_executor& executor) {
  auto& context = asio::query(executor, asio::execution::context);
  return asio::use_service<WakeGateService>(context).gate;
}

namespace {

// Runs `work` with the waiter held, inside its gate; false when the gate is closed or
// the waiter gone. The hold ends inside the gate too: a waiter freed here frees its
// channel while the channel's service still stands.
template <class Work>
bool inside_gate(WakeGate& gate, const std::weak_ptr<Waiter>& weak, Work&& work) {
  if (!gate.enter()) return false;
  bool done = false;
  try {
    if (auto waiter = weak.lock()) done = work(*waiter);
  } catch (...) {
    gate.leave();
    throw;
  }
  gate.leave();
  return done;
}

}  // namespace

bool WaiterRef::wake(bool handed) const {
  return inside_gate(*gate_, waiter_, [&](Waiter& waiter) {
    if (handed) waiter.handed = true;
    return waiter.channel.try_send(boost::system::error_code{});
  });
}

bool WaiterRef::post(std::function<void()> job) const {
  return inside_gate(*gate_, waiter_, [&](Waiter& waiter) {
    asio::post(waiter.channel.get_executor(), std::move(job));
    return true;
  });
}

}  // namespace zenip::server::async::detail
