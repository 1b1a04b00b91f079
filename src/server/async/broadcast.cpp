#include "server/async/broadcast.hpp"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <boost/asio/post.hpp>

#include "server/async/waiter.hpp"

namespace zenip::server::async {

class BroadcastCore {
 public:
  explicit BroadcastCore(std::size_t capacity) : ring_(capacity) {
    if (capacity == 0) throw std::invalid_argument("a broadcast channel needs room for one value");
  }

  void send(std::shared_ptr<const void> value) {
    // Nobody subscribed: the value is dropped, and a later subscriber starts after it
    // anyway.
    if (receivers.load(std::memory_order_acquire) == 0) return;
    std::vector<std::weak_ptr<detail::Waiter>> woken;
    {
      std::lock_guard lock(mutex_);
      // The value it replaces is released after the lock, with `value`.
      ring_[sent_ % ring_.size()].swap(value);
      ++sent_;
      woken.swap(waiting_);
    }
    wake(std::move(woken));
  }

  using Batch = std::vector<std::shared_ptr<const void>>;

  // How many values one receiver takes per lock: its reads then cost the senders one
  // lock per batch, not one per value.
  static constexpr std::size_t batch_limit = 64;

  // The count lost, or the next values (up to batch_limit, none when caught up) into
  // `batch`.
  std::optional<std::uint64_t> take(std::uint64_t& position, Batch& batch) {
    std::lock_guard lock(mutex_);
    return take_locked(position, batch);
  }

  // The same; when caught up, lists `waiter` to be woken by the next send.
  std::optional<std::uint64_t> take_or_wait(std::uint64_t& position, Batch& batch,
                                            const std::shared_ptr<detail::Waiter>& waiter) {
    std::lock_guard lock(mutex_);
    auto lost = take_locked(position, batch);
    if (!lost && batch.empty()) waiting_.push_back(waiter);
    return lost;
  }

  std::uint64_t sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }

  std::atomic<std::size_t> receivers{0};

 private:
  // One waiter is woken at once; several by one task on their I/O threads, so a sender
  // pays one post however many receivers wait.
  static void wake(std::vector<std::weak_ptr<detail::Waiter>> woken) {
    if (woken.empty()) return;
    if (woken.size() == 1) {
      if (auto waiter = woken.front().lock()) waiter->wake();
      return;
    }
    std::shared_ptr<detail::Waiter> first;
    for (const auto& weak : woken) {
      if ((first = weak.lock())) break;
    }
    if (!first) return;
    boost::asio::post(first->channel.get_executor(), [woken = std::move(woken)] {
      for (const auto& weak : woken) {
        if (auto waiter = weak.lock()) waiter->wake();
      }
    });
  }

  std::optional<std::uint64_t> take_locked(std::uint64_t& position, Batch& batch) {
    const std::uint64_t held = std::min<std::uint64_t>(sent_, ring_.size());
    const std::uint64_t oldest = sent_ - held;
    if (position < oldest) {
      const std::uint64_t lost = oldest - position;
      position = oldest;
      return lost;
    }
    const std::uint64_t end = std::min<std::uint64_t>(sent_, position + batch_limit);
    for (; position < end; ++position) batch.push_back(ring_[position % ring_.size()]);
    return std::nullopt;
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<const void>> ring_;
  std::uint64_t sent_ = 0;  // values ever sent; value i sits at i % capacity while held
  std::vector<std::weak_ptr<detail::Waiter>> waiting_;
};

class ReceiverCore {
 public:
  explicit ReceiverCore(std::shared_ptr<BroadcastCore> channel)
      : channel_(std::move(channel)), position_(channel_->sent()) {
    ++channel_->receivers;
  }
  ~ReceiverCore() { --channel_->receivers; }

  std::optional<Untyped> try_next() {
    if (auto got = from_batch()) return got;
    if (auto lost = channel_->take(position_, batch_)) return Untyped{nullptr, *lost};
    return from_batch();
  }

  Task<Untyped> next() {
    if (auto got = try_next()) co_return std::move(*got);
    // The waiter lives in this coroutine's frame: its channel must not outlive the
    // io_context it was made on, and the frame never does.
    auto waiter = std::make_shared<detail::Waiter>(co_await boost::asio::this_coro::executor);
    for (;;) {
      if (auto lost = channel_->take_or_wait(position_, batch_, waiter)) co_return Untyped{nullptr, *lost};
      if (auto got = from_batch()) co_return std::move(*got);
      co_await waiter->sleep();
    }
  }

 private:
  // Values taken from the ring already; they count as read there.
  std::optional<Untyped> from_batch() {
    if (taken_ == batch_.size()) return std::nullopt;
    Untyped got{std::move(batch_[taken_++]), 0};
    if (taken_ == batch_.size()) {
      batch_.clear();
      taken_ = 0;
    }
    return got;
  }

  std::shared_ptr<BroadcastCore> channel_;
  std::uint64_t position_;
  BroadcastCore::Batch batch_;
  std::size_t taken_ = 0;
};

std::shared_ptr<BroadcastCore> make_broadcast(std::size_t capacity) {
  return std::make_shared<BroadcastCore>(capacity);
}

void broadcast_send(BroadcastCore& core, std::shared_ptr<const void> value) { core.send(std::move(value)); }

std::size_t broadcast_receivers(const BroadcastCore& core) { return core.receivers.load(); }

ReceiverHandle broadcast_subscribe(const std::shared_ptr<BroadcastCore>& core) {
  return ReceiverHandle(new ReceiverCore(core));
}

std::optional<Untyped> receiver_try(ReceiverCore& receiver) { return receiver.try_next(); }

Task<Untyped> receiver_wait(ReceiverCore& receiver) { return receiver.next(); }

void ReceiverCoreDeleter::operator()(ReceiverCore* receiver) const { delete receiver; }

}  // namespace zenip::server::async
