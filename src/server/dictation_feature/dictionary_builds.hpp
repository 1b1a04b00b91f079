#pragma once
// When the dictionaries of the open books are built: every open book once the document
// watcher runs and after each opened document, and a changed markdown page for each
// open book that holds it. Builds run one after another on a thread of their own,
// never on a request; a build without an indexing agent ends at once.
#include <filesystem>
#include <functional>
#include <memory>

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::dictation {

// The dictionary builds of one server (its Features): one worker thread, started by
// the first job; jobs run in the order queued, each to its end.
class BuildQueue {
 public:
  BuildQueue();
  ~BuildQueue();
  BuildQueue(const BuildQueue&) = delete;
  BuildQueue& operator=(const BuildQueue&) = delete;
  void push(std::function<void()> job);

 private:
  struct Line;
  std::shared_ptr<Line> line_;
};

// Queues the build of every open book, and again after every `document_opened`.
void start_dictionary_builds(const std::shared_ptr<ServerState>& state, async::Runtime& runtime);

// Queues the build of the changed page for each open book that holds it.
void dictionary_page_changed(const std::shared_ptr<ServerState>& state, const std::filesystem::path& changed);

}  // namespace zenip::server::dictation
