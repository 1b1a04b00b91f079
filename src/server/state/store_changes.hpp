#pragma once
// What the commits changed, for readers that keep something made from the store and
// make again only what changed: the search's list of conversations, the conversations'
// statuses. Every commit raises the version (saved or not); the threads it named (as
// the journal writes them) are kept for the last commits, so a reader that comes back
// after a few commits learns which threads changed, and one that comes back later, or
// after a commit that reordered the threads, learns that any may have. Under the state
// lock.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

namespace zenip::server {

// The threads changed after a version, or all of them.
struct ThreadsChanged {
  bool all = false;
  std::unordered_set<std::string> threads;
  bool any() const { return all || !threads.empty(); }
  bool has(const std::string& thread) const { return all || threads.contains(thread); }
};

class StoreChanges {
 public:
  std::uint64_t version() const { return version_; }
  // One commit: the threads it named, or all.
  void record(const std::vector<std::string>& threads, bool all_threads);
  ThreadsChanged threads_since(std::uint64_t version) const;

 private:
  struct Commit {
    std::uint64_t version = 0;
    std::vector<std::string> threads;
    bool all = false;
  };
  static constexpr std::size_t kept = 512;
  std::uint64_t version_ = 0;
  std::deque<Commit> recent_;
};

}  // namespace zenip::server
