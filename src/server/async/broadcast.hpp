#pragma once
// A broadcast channel of fixed capacity: every receiver sees every value sent after it
// subscribed, in order, each from its own read position over one shared ring. Sending
// never blocks and never fails: a receiver that falls more than `capacity` values
// behind loses the oldest, learns how many it missed ("lagged by N") and goes on at
// the oldest value the ring still holds. A slow receiver therefore costs the senders
// nothing.
//
// Values are shared, immutable and handed out as shared pointers, so one send costs
// one allocation however many receivers read it. Thread-safe for any number of
// senders and receivers; one Receiver is used by one task at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "server/async/task.hpp"

namespace zenip::server::async {

// The untyped channel the typed one wraps (broadcast.cpp).
class BroadcastCore;
class ReceiverCore;

// What a receive gives: the next value, or (value null) how many values were lost.
template <class T>
struct Received {
  std::shared_ptr<const T> value;
  std::uint64_t lagged = 0;
};

struct Untyped {
  std::shared_ptr<const void> value;
  std::uint64_t lagged = 0;
};

// The non-template half, defined in broadcast.cpp.
std::shared_ptr<BroadcastCore> make_broadcast(std::size_t capacity);
void broadcast_send(BroadcastCore& core, std::shared_ptr<const void> value);
std::size_t broadcast_receivers(const BroadcastCore& core);
struct ReceiverCoreDeleter {
  void operator()(ReceiverCore* receiver) const;
};
using ReceiverHandle = std::unique_ptr<ReceiverCore, ReceiverCoreDeleter>;
ReceiverHandle broadcast_subscribe(const std::shared_ptr<BroadcastCore>& core);
std::optional<Untyped> receiver_try(ReceiverCore& receiver);
Task<Untyped> receiver_wait(ReceiverCore& receiver);
// Completes once the receiver has a value or a loss to give, and takes nothing: the
// form to race against other waits in `||`, whose losing side can finish and be thrown
// away (receiver_wait's value would go with it). Take what it found with try_receive.
Task<void> receiver_ready(ReceiverCore& receiver);

template <class T>
class Broadcast {
 public:
  class Receiver {
   public:
    // The next value or the count lost, without waiting; none when nothing is new.
    std::optional<Received<T>> try_receive() {
      auto got = receiver_try(*core_);
      if (!got) return std::nullopt;
      return convert(std::move(*got));
    }
    // For waiting: `co_await receiver_wait(receiver.core())` in a .cpp that includes
    // Asio gives the next value or the count lost; it is cancellable.
    ReceiverCore& core() { return *core_; }
    static Received<T> convert(Untyped got) {
      return {std::static_pointer_cast<const T>(std::move(got.value)), got.lagged};
    }

   private:
    friend class Broadcast;
    explicit Receiver(ReceiverHandle core) : core_(std::move(core)) {}
    ReceiverHandle core_;
  };

  explicit Broadcast(std::size_t capacity) : core_(make_broadcast(capacity)) {}

  // The value as every receiver gets it, so that a sender can know its own among them.
  std::shared_ptr<const T> send(T value) {
    auto shared = std::make_shared<const T>(std::move(value));
    broadcast_send(*core_, shared);
    return shared;
  }
  // Starts at the next value sent.
  Receiver subscribe() { return Receiver(broadcast_subscribe(core_)); }
  std::size_t receiver_count() const { return broadcast_receivers(*core_); }

 private:
  std::shared_ptr<BroadcastCore> core_;
};

}  // namespace zenip::server::async
