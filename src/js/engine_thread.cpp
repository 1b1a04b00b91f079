#include "js/engine_thread.hpp"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/spin_wait.hpp"

namespace zenip::js {
// Named (not anonymous) because EngineThread::Shared holds them.
namespace thread_channel {

// How long each side of a hand-over watches before it blocks (core/spin_wait.hpp): a
// caller for its reply, long enough for a warm Mermaid check or a small fresh one; the
// thread, once it has answered, for the next request of a burst, such as the diagrams
// of one document checked one after another.
constexpr std::chrono::microseconds reply_watch{200};
constexpr std::chrono::microseconds request_watch{100};

// The one reply a request gets. When the thread ends before answering, the reply
// closes unanswered and the caller learns that the thread is unreachable.
struct Reply {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<EngineThread::Receipt> receipt;
  std::atomic<bool> answered{false};  // receipt is set (written under the lock), for the caller's watch

  void give(EngineThread::Receipt given) {
    {
      std::lock_guard lock(mutex);
      if (receipt) return;
      receipt = std::move(given);
      answered.store(true, std::memory_order_release);
    }
    ready.notify_all();
  }

  EngineThread::Receipt wait() {
    spin_until_set(answered, reply_watch);
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return receipt.has_value(); });
    return *receipt;
  }
};

// The thread's side of a reply: answers "unreachable" unless something was sent, so
// that a thread leaving on a fault never leaves its caller waiting.
class ReplySender {
 public:
  explicit ReplySender(std::shared_ptr<Reply> reply) : reply_(std::move(reply)) {}
  ~ReplySender() {
    if (reply_) reply_->give({EngineThread::Delivery::unreachable, {}});
  }
  ReplySender(const ReplySender&) = delete;
  ReplySender& operator=(const ReplySender&) = delete;

  void send(EngineThread::Receipt receipt) {
    reply_->give(std::move(receipt));
    reply_.reset();
  }

 private:
  std::shared_ptr<Reply> reply_;
};

struct Request {
  EngineThread::Task task;
  std::shared_ptr<Reply> reply;
};

}  // namespace thread_channel


// The channel between the handle's callers and the thread: one slot for the request
// being handed over. A caller waits for the slot, puts its request there and then
// waits only for its reply, so one request costs at most two wake-ups (the thread's
// and the caller's) and never a third for the hand-over itself; in a burst of
// requests, none, as each side watches a while for the other before it blocks.
struct EngineThread::Shared {
  std::mutex mutex;
  std::condition_variable request_ready;  // the thread waits here
  std::condition_variable slot_free;      // callers wait here for their turn
  std::optional<thread_channel::Request> offered;
  bool sender_alive = true;
  // offered is set or the handle is gone (written under the lock), for the thread's watch.
  std::atomic<bool> to_take{false};
  bool receiver_alive = true;
  std::atomic<bool> reachable{true};

  // Waits while another request is offered, then offers this one; false when the
  // thread is gone. A request the thread never takes is answered when it ends.
  bool send(thread_channel::Request request) {
    std::unique_lock lock(mutex);
    slot_free.wait(lock, [&] { return !offered || !receiver_alive; });
    if (!receiver_alive) return false;
    offered = std::move(request);
    to_take.store(true, std::memory_order_release);
    lock.unlock();
    request_ready.notify_one();
    return true;
  }

  // Blocks until a request comes; nothing once the handle is gone.
  std::optional<thread_channel::Request> receive() {
    spin_until_set(to_take, thread_channel::request_watch);
    std::unique_lock lock(mutex);
    request_ready.wait(lock, [&] { return offered || !sender_alive; });
    if (!offered) return std::nullopt;
    std::optional<thread_channel::Request> request = std::move(offered);
    offered.reset();
    to_take.store(!sender_alive, std::memory_order_relaxed);
    lock.unlock();
    slot_free.notify_one();
    return request;
  }

  void close_sending() {
    {
      std::lock_guard lock(mutex);
      sender_alive = false;
      to_take.store(true, std::memory_order_release);
    }
    request_ready.notify_all();
  }

  // The thread leaves: a request still offered is answered "unreachable", and the
  // callers waiting for the slot learn that it is gone.
  void close_receiving() {
    std::optional<thread_channel::Request> left;
    {
      std::lock_guard lock(mutex);
      receiver_alive = false;
      left = std::move(offered);
      offered.reset();
    }
    slot_free.notify_all();
    if (left) left->reply->give({EngineThread::Delivery::unreachable, {}});
  }
};

namespace {

using Shared = EngineThread::Shared;

struct ThreadStart {
  std::shared_ptr<Shared> shared;
  EngineThread::Options options;
};

// Answers every request with `reason` until the handle is gone.
void refuse_requests(Shared& shared, const std::string& reason) {
  while (auto request = shared.receive()) {
    request->task = nullptr;
    thread_channel::ReplySender(std::move(request->reply)).send({EngineThread::Delivery::refused, reason});
  }
}

void serve_requests(Shared& shared, const EngineThread::Options& options) {
  std::optional<Context> context;
  {
    auto created = Context::create(options.limits);
    if (!created) return refuse_requests(shared, "no JavaScript engine: " + created.error().description);
    context.emplace(std::move(*created));
  }
  if (options.setup) {
    if (auto reason = options.setup(*context)) {
      context.reset();  // a refusing thread keeps no engine memory
      return refuse_requests(shared, *reason);
    }
  }
  while (auto request = shared.receive()) {
    thread_channel::ReplySender reply(std::move(request->reply));
    EngineThread::Task task = std::move(request->task);
    request.reset();
    std::optional<std::string> stop = task(*context);
    task = nullptr;  // the caller's captures go before the caller is released
    reply.send({EngineThread::Delivery::done, {}});
    if (stop) {
      context.reset();
      return refuse_requests(shared, *stop);
    }
  }
}

void* engine_thread_main(void* argument) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  Shared& shared = *start->shared;
  pthread_setname_np(pthread_self(), start->options.name.substr(0, 15).c_str());
  try {
    serve_requests(shared, start->options);
  } catch (...) {
    // A task that fails with an exception ends the thread: its caller and every later
    // one find it unreachable, and the next user starts a new thread.
  }
  shared.close_receiving();
  return nullptr;
}

// Every channel of the process, so that at exit each thread is told that its handle is
// gone: it then frees its context and the engine can shut down in order.
struct ChannelRegistry {
  std::mutex mutex;
  std::vector<std::weak_ptr<Shared>> channels;
};

ChannelRegistry& channel_registry() {
  static auto* registry = new ChannelRegistry;  // never destroyed: the exit hook uses it
  return *registry;
}

void close_every_channel() {
  auto& registry = channel_registry();
  std::lock_guard lock(registry.mutex);
  for (const auto& weak : registry.channels) {
    if (auto shared = weak.lock()) shared->close_sending();
  }
}

void register_channel(const std::shared_ptr<Shared>& shared) {
  static std::once_flag hooked;
  std::call_once(hooked, [] { at_engine_exit(close_every_channel); });
  auto& registry = channel_registry();
  std::lock_guard lock(registry.mutex);
  std::erase_if(registry.channels, [](const auto& weak) { return weak.expired(); });
  registry.channels.push_back(shared);
}

}  // namespace

EngineThread::EngineThread(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

EngineThread::~EngineThread() { shared_->close_sending(); }

std::shared_ptr<EngineThread> EngineThread::start(Options options) {
  end_engine_in_order_at_exit();  // before the thread can start the engine
  auto shared = std::make_shared<Shared>();
  const std::string name = options.name;
  auto start = std::make_unique<ThreadStart>(ThreadStart{shared, std::move(options)});
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, thread_stack_bytes);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int failed = pthread_create(&thread, &attr, engine_thread_main, start.get());
  pthread_attr_destroy(&attr);
  if (failed != 0) throw Error("spawning the " + name + " thread", Error::from_errno(failed));
  start.release();  // the thread owns it now
  register_channel(shared);
  return std::shared_ptr<EngineThread>(new EngineThread(std::move(shared)));
}

EngineThread::Receipt EngineThread::run(Task task) {
  auto reply = std::make_shared<thread_channel::Reply>();
  if (!shared_->send(thread_channel::Request{std::move(task), reply})) {
    shared_->reachable = false;
    return {Delivery::unreachable, {}};
  }
  Receipt receipt = reply->wait();
  if (receipt.delivery == Delivery::unreachable) shared_->reachable = false;
  return receipt;
}

std::expected<Answer, Failure> EngineThread::call(const Target& target, std::string argument,
                                                  std::chrono::milliseconds timeout) {
  std::expected<Answer, Failure> result = std::unexpected(Failure{});
  Receipt receipt = run([&](Context& context) -> std::optional<std::string> {
    result = context.call(target, argument, clock::steady_now() + timeout);
    return std::nullopt;
  });
  switch (receipt.delivery) {
    case Delivery::done:
      return result;
    case Delivery::refused:
      return std::unexpected(Failure{Stage::engine, Cause::engine, receipt.reason});
    case Delivery::unreachable:
      break;
  }
  return std::unexpected(Failure{Stage::engine, Cause::engine, "the engine thread stopped answering"});
}

bool EngineThread::reachable() const { return shared_->reachable; }

}  // namespace zenip::js
