#include "server/async/broadcast.hpp"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/asio/post.hpp>

#include "server/async/waiter.hpp"

namespace zenip::server::async {

class BroadcastCore : public std::enable_shared_from_this<BroadcastCore> {
 public:
  explicit BroadcastCore(std::size_t capacity) : ring_(capacity) {
    if (capacity == 0) throw std::invalid_argument("a broadcast channel needs room for one value");
  }

  void send(std::shared_ptr<const void> value) {
    // Nobody subscribed: the value is dropped, and a later subscriber starts after it
    // anyway.
    if (receivers.load(std::memory_order_acquire) == 0) return;
    std::vector<detail::WaiterRef> woken;
    {
      std::lock_guard lock(mutex_);
      // Claimed before the slot is written, so a receiver reading that slot at the same
      // time sees that its value may be gone. The value it replaces is released after
      // the lock, with `value`.
      claimed_.store(sent_ + 1);
      value = ring_[sent_ % ring_.size()].exchange(std::move(value));
      ++sent_;
      published_.store(sent_);
      // While a wake is on its way, the waiters listed since are woken by it too: a
      // burst of sends pays one post, not one each.
      if (wake_pending_ || waiting_.empty()) return;
      woken.swap(waiting_);
      if (woken.size() > 1) wake_pending_ = true;
    }
    wake(std::move(woken));
  }

  using Batch = std::vector<std::shared_ptr<const void>>;

  // How many values one receiver takes per lock: its reads then cost the senders one
  // lock per batch, not one per value.
  static constexpr std::size_t batch_limit = 64;

  // The count lost, or the next values (up to batch_limit, none when caught up) into
  // `batch`, which must be empty. Receivers read the ring without the senders' lock:
  // with a hundred receivers, taking that lock for every batch kept the senders
  // waiting on it.
  std::optional<std::uint64_t> take(std::uint64_t& position, Batch& batch) {
    const std::uint64_t published = published_.load();
    if (position == published) return std::nullopt;
    if (auto lost = skip_lost(position, published)) return lost;
    const std::uint64_t end = std::min<std::uint64_t>(published, position + batch_limit);
    for (std::uint64_t at = position; at < end; ++at) batch.push_back(ring_[at % ring_.size()].load());
    // A sender may have written over a slot while it was read: then those values count
    // as lost, like any other the ring no longer holds.
    if (auto lost = skip_lost(position, claimed_.load())) {
      batch.clear();
      return lost;
    }
    position = end;
    return std::nullopt;
  }

  // The same; when caught up, lists `waiter` to be woken by the next send.
  std::optional<std::uint64_t> take_or_wait(std::uint64_t& position, Batch& batch,
                                            const std::shared_ptr<detail::Waiter>& waiter) {
    {
      std::lock_guard lock(mutex_);
      if (position == sent_) {
        waiting_.emplace_back(waiter);
        return std::nullopt;
      }
    }
    return take(position, batch);
  }

  std::uint64_t sent() { return published_.load(); }

  std::atomic<std::size_t> receivers{0};

 private:
  static void wake_all(const std::vector<detail::WaiterRef>& woken) {
    for (const auto& waiter : woken) waiter.wake();
  }

  // A wake of several waiters on its way to their I/O thread. It wakes them, then the
  // waiters listed since it was posted, and lets the next send post again; dropped
  // unrun (its io_context ending), it still lets the next send post.
  struct PendingWake {
    std::shared_ptr<BroadcastCore> core;
    std::vector<detail::WaiterRef> woken;
    bool ran = false;

    void run() {
      ran = true;
      wake_all(woken);
      woken.clear();
      {
        std::lock_guard lock(core->mutex_);
        woken.swap(core->waiting_);
        core->wake_pending_ = false;
      }
      wake_all(woken);
    }
    ~PendingWake() {
      if (ran) return;
      std::lock_guard lock(core->mutex_);
      core->wake_pending_ = false;
    }
  };

  // One waiter is woken at once; several by one task on their I/O threads, so a sender
  // pays one post however many receivers wait.
  void wake(std::vector<detail::WaiterRef> woken) {
    if (woken.empty()) return;
    if (woken.size() == 1) {
      woken.front().wake();
      return;
    }
    auto job = std::make_shared<PendingWake>(shared_from_this(), std::move(woken));
    for (const auto& waiter : job->woken) {
      if (waiter.post([job] { job->run(); })) return;
    }
    // None of them can be woken any more: the ones listed since are woken here instead.
    job->run();
  }

  // When `position` lies before the oldest value the ring holds once `count` values are
  // sent: moves it there and gives the count lost.
  std::optional<std::uint64_t> skip_lost(std::uint64_t& position, std::uint64_t count) const {
    const std::uint64_t oldest = count - std::min<std::uint64_t>(count, ring_.size());
    if (position >= oldest) return std::nullopt;
    const std::uint64_t lost = oldest - position;
    position = oldest;
    return lost;
  }

  std::mutex mutex_;  // the senders' order, and the waiter list
  std::vector<std::atomic<std::shared_ptr<const void>>> ring_;
  std::uint64_t sent_ = 0;  // values ever sent; value i sits at i % capacity while held
  std::atomic<std::uint64_t> published_{0};  // sent_ once its value is in the ring
  std::atomic<std::uint64_t> claimed_{0};    // sent_ + 1 from before the slot is written
  bool wake_pending_ = false;                // a PendingWake is posted and has not run
  std::vector<detail::WaiterRef> waiting_;
};

class ReceiverCore {
 public:
  explicit ReceiverCore(std::shared_ptr<BroadcastCore> channel)
      : channel_(std::move(channel)), position_(channel_->sent()) {
    ++channel_->receivers;
  }
  ~ReceiverCore() { --channel_->receivers; }

  std::optional<Untyped> try_next() {
    if (lagged_ > 0) return Untyped{nullptr, std::exchange(lagged_, 0)};
    if (auto got = from_batch()) return got;
    if (auto lost = channel_->take(position_, batch_)) return Untyped{nullptr, *lost};
    return from_batch();
  }

  // Takes nothing out: what it found stays here for try_next. Raced against another
  // wait, this one may finish just as the other wins and be thrown away unread, and
  // then nothing it saw is lost.
  Task<void> ready() {
    if (lagged_ > 0 || taken_ < batch_.size()) co_return;
    // The waiter lives in this coroutine's frame: its channel must not outlive the
    // io_context it was made on, and the frame never does.
    auto waiter = std::make_shared<detail::Waiter>(co_await boost::asio::this_coro::executor);
    for (;;) {
      if (auto lost = channel_->take_or_wait(position_, batch_, waiter)) {
        lagged_ = *lost;
        co_return;
      }
      if (taken_ < batch_.size()) co_return;
      co_await waiter->sleep();
    }
  }

  Task<Untyped> next() {
    if (auto got = try_next()) co_return std::move(*got);
    co_await ready();
    co_return std::move(*try_next());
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
  std::uint64_t lagged_ = 0;  // a loss found by ready(), not yet told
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

Task<void> receiver_ready(ReceiverCore& receiver) { return receiver.ready(); }

void ReceiverCoreDeleter::operator()(ReceiverCore* receiver) const { delete receiver; }

}  // namespace zenip::server::async
