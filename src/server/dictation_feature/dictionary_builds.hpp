#pragma once
// When the dictionaries of the open books are built: every open book once the document
// watcher runs and after each opened document, and a changed markdown page for each
// open book that holds it. Builds run one after another on a thread of their own,
// never on a request; a build without an indexing agent ends at once.
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::dictation {

// The dictionary builds of one server (its Features): one worker thread, started by
// the first job; jobs run in the order queued, each to its end or to the queue's stop.
// Each job runs under a caller flag (core/cancel.hpp) that the stop sets.
class BuildQueue {
 public:
  BuildQueue();
  // Stops the queue.
  ~BuildQueue();
  BuildQueue(const BuildQueue&) = delete;
  BuildQueue& operator=(const BuildQueue&) = delete;
  // Dropped once the queue is stopped.
  void push(std::function<void()> job);
  // Drops the jobs queued, tells the job running to end (a build kills its agent) and
  // waits for the worker: a server that stops leaves no build reading its state, its
  // settings or a disk that is gone with it. Called on the worker itself (a job that
  // let go of the last reference to its server) it waits for nothing; the worker then
  // ends as its job returns.
  void stop();

 private:
  struct Line;
  std::shared_ptr<Line> line_;
  std::thread worker_;
};

// Queues the build of every open book, and again after every `document_opened`.
void start_dictionary_builds(const std::shared_ptr<ServerState>& state, async::Runtime& runtime);

// Ends the build running and drops the others (BuildQueue::stop), as the server stops.
void stop_dictionary_builds(ServerState& state);

// Queues the build of the changed page for each open book that holds it.
void dictionary_page_changed(const std::shared_ptr<ServerState>& state, const std::filesystem::path& changed);

}  // namespace zenip::server::dictation
