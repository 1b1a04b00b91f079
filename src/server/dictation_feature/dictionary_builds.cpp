#include "server/dictation_feature/dictionary_builds.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <boost/asio/awaitable.hpp>

#include "core/cancel.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "dictation/dictation_agents.hpp"
#include "dictation/dictionary_build.hpp"
#include "server/async/runtime.hpp"
#include "server/dictation_feature/open_books.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"
#include "server/async/broadcast.hpp"

namespace zenip::server::dictation {

namespace {
constexpr std::string_view builds_target = "zenip::server::dictionary";
}  // namespace

// What the queue and its worker share: the worker holds it too, so a worker whose job
// let go of the last reference to its server reads nothing freed as it ends.
struct BuildQueue::Line {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool started = false;
  bool stopping = false;
  // The caller flag of the jobs: set by the stop.
  std::atomic<bool> cancelled{false};

  static void run(const std::shared_ptr<Line>& line) {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock hold(line->lock);
        line->wake.wait(hold, [&] { return line->stopping || !line->jobs.empty(); });
        if (line->stopping) return;
        job = std::move(line->jobs.front());
        line->jobs.pop_front();
      }
      try {
        cancel::Scope scope(&line->cancelled);
        job();
      } catch (const cancel::Cancelled&) {
        // Stopped with its queue.
      } catch (const std::exception& error) {
        log::warn(builds_target, "a dictionary build failed: {}", error.what());
      }
    }
  }
};

BuildQueue::BuildQueue() : line_(std::make_shared<Line>()) {}

BuildQueue::~BuildQueue() { stop(); }

void BuildQueue::stop() {
  std::deque<std::function<void()>> dropped;
  std::thread worker;
  {
    std::lock_guard hold(line_->lock);
    line_->stopping = true;
    line_->cancelled = true;
    dropped.swap(line_->jobs);
    worker.swap(worker_);
    line_->wake.notify_one();
  }
  // The jobs dropped may hold the last reference to their server: let go of outside the lock.
  dropped.clear();
  if (!worker.joinable()) return;
  if (worker.get_id() == std::this_thread::get_id()) {
    worker.detach();
  } else {
    worker.join();
  }
}

void BuildQueue::push(std::function<void()> job) {
  std::lock_guard hold(line_->lock);
  if (line_->stopping) return;
  if (!line_->started) {
    worker_ = std::thread([line = line_] { Line::run(line); });
    line_->started = true;
  }
  line_->jobs.push_back(std::move(job));
  line_->wake.notify_one();
}

namespace {

zenip::dictation::BookToIndex to_build(BookToIndex book) {
  return {std::move(book.root), std::move(book.files), std::move(book.terms)};
}

void queue_open_books(const std::shared_ptr<ServerState>& state) {
  state->features().dictionary_builds.push([state] {
    if (!zenip::dictation::index_agent_choice()) return;  // no agent: nothing to read
    for (auto& book : open_books_for_dictation(*state)) zenip::dictation::build_dictionary(to_build(std::move(book)));
  });
}

using EventReceiver = async::Broadcast<model::Event>::Receiver;

// An opened document, or events lost to a lag (which may have held one).
bool may_open(const async::Received<model::Event>& received) {
  if (received.lagged > 0) return true;
  return received.value && std::holds_alternative<model::DocumentOpened>(received.value->payload);
}

async::Task<void> follow_opened_documents(std::shared_ptr<ServerState> state) {
  auto receiver = state->events->subscribe();
  for (;;) {
    bool opened = may_open(EventReceiver::convert(co_await async::receiver_wait(receiver.core())));
    while (auto more = receiver.try_receive()) opened = may_open(*more) || opened;
    if (opened) queue_open_books(state);
  }
}

}  // namespace

void start_dictionary_builds(const std::shared_ptr<ServerState>& state, async::Runtime& runtime) {
  queue_open_books(state);
  runtime.spawn(follow_opened_documents(state), "dictionary builds");
}

void stop_dictionary_builds(ServerState& state) { state.features().dictionary_builds.stop(); }

void dictionary_page_changed(const std::shared_ptr<ServerState>& state, const std::filesystem::path& changed) {
  if (changed.extension().native() != ".md") return;
  state->features().dictionary_builds.push([state, changed] {
    if (!zenip::dictation::index_agent_choice()) return;
    for (auto& book : books_of_changed_markdown(*state, changed)) {
      zenip::dictation::build_dictionary({std::move(book.folder), {changed}, std::move(book.terms)});
    }
  });
}

}  // namespace zenip::server::dictation
