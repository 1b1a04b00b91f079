/*
 * Keeps the dictation dictionaries in step with the open books by building them in the background.
 * Triggers come from the server's start, from opened documents and from changed Markdown files;
 * each puts a job on one queue, whose single worker thread runs the builds one after another. A
 * job holds the server state through a shared pointer and looks up its books only when it runs.
 */
#include "server/dictation/dictionary_builds.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <boost/asio/awaitable.hpp>

#include "core/error.hpp"
#include "core/log.hpp"
#include "dictation/dictation_agents.hpp"
#include "dictation/dictionary_build.hpp"
#include "server/async/runtime.hpp"
#include "server/dictation/open_books.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::dictation {
namespace {

constexpr std::string_view builds_target = "zenip::server::dictionary";

// The one worker of the process: jobs run in the order queued, each to its end.
class BuildQueue {
 public:
  void push(std::function<void()> job) {
    std::lock_guard hold(lock_);
    // The worker starts with the first job. The check is made under the lock, so two callers
    // cannot both start one, and the new thread waits for that lock until the job is queued.
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    jobs_.push_back(std::move(job));
    wake_.notify_one();
  }
  ~BuildQueue() {
    {
      std::lock_guard hold(lock_);
      stopping_ = true;
      wake_.notify_one();
    }
    if (worker_.joinable()) worker_.detach();  // a build in progress ends with the process
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock hold(lock_);
        wake_.wait(hold, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        // Taken out under the lock but run after its release, so a long build does not hold up
        // callers of `push`.
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // An exception that left the thread's function would end the process; here a failed build
      // costs only its own job.
      try {
        job();
      } catch (const std::exception& error) {
        log::warn(builds_target, "a dictionary build failed: {}", error.what());
      }
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::thread worker_;
  bool stopping_ = false;
};

BuildQueue& build_queue() {
  // Never deleted, so its destructor does not run at exit and the worker does not lose the mutex
  // it waits on.
  static BuildQueue* queue = new BuildQueue();  // lives to the process's end
  return *queue;
}

zenip::dictation::BookToIndex to_build(BookToIndex book) {
  return {std::move(book.root), std::move(book.files), std::move(book.terms)};
}

void queue_open_books(const std::shared_ptr<ServerState>& state) {
  build_queue().push([state] {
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
  auto receiver = state->events.subscribe();
  for (;;) {
    // Waits for one event, then drains those already there, so a burst of ten opened documents
    // queues one job and not ten.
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

void dictionary_page_changed(const std::shared_ptr<ServerState>& state, const std::filesystem::path& changed) {
  // Compared exactly, so `notes.MD` is passed over.
  if (changed.extension().native() != ".md") return;
  build_queue().push([state, changed] {
    if (!zenip::dictation::index_agent_choice()) return;
    for (auto& book : books_of_changed_markdown(*state, changed)) {
      // Hands over the changed file alone, not all the files of the book as `to_build` does.
      zenip::dictation::build_dictionary({std::move(book.folder), {changed}, std::move(book.terms)});
    }
  });
}

}  // namespace zenip::server::dictation
