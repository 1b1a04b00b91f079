#pragma once
// The store's journal writer: what is acknowledged survives a crash.
//
// Every commit that changes the store is numbered under the state lock (the state's
// JournalMarks) and names the threads it edited; the commit then wakes the writer
// and goes on. The writer, on a thread of its own, takes what all commits since its
// last pass changed (one short hold of the state lock: the collections compared with
// its own copy of the store, the named threads copied), appends it as one entry to
// state.journal and makes it durable with one fdatasync for the whole group. Only
// then are the commits of the group durable: an answer to a request that committed
// waits for that (wait_durable), events are broadcast at once as before.
//
// A full save (checkpoint) appends what is pending, writes state.json from the
// writer's copy, flushed, and starts a new journal that follows it; it runs when the
// saver's period ends, at shutdown, and when the journal grows past its size limit.
// At start the loader replays the journal onto state.json (persist/journal_file.hpp).
//
// With ZENIP_JOURNAL_CHECK=1 (the test suite sets it) each pass also compares its
// copy with the store under the lock and ends the process, naming the collection,
// when a commit changed a thread it did not name: a change the journal would miss.
//
// Lock order: the journal's file lock before the state lock; save_lock before both.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/fs.hpp"
#include "server/async/task.hpp"
#include "server/state/store.hpp"

namespace zenip::server {

class ServerState;
namespace async::detail {
struct Waiter;
}

class Journal {
 public:
  // Starts the writer for `state`, whose store was loaded from state_path (and the
  // journal beside it replayed): a new journal follows state.json, written first when
  // the replay added to it.
  explicit Journal(ServerState& state);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // After a commit changed the store: the writer takes it in its next pass.
  void wake();
  // Whether every commit up to `commit` is on disk.
  bool durable(std::uint64_t commit) const { return durable_.load(std::memory_order_acquire) >= commit; }
  // Returns once every commit up to `commit` is on disk.
  async::Task<void> wait_durable(std::uint64_t commit);
  void wait_durable_blocking(std::uint64_t commit);
  // A full save now. False when state.json could not be written (logged; the journal
  // still holds every change).
  bool checkpoint();
  // The bytes of the journal now (its size limit starts a full save).
  std::uint64_t size() const { return size_.load(); }

 private:
  void run();
  bool write_pending();
  bool checkpoint_held();
  bool save_whole();
  void start_file(std::optional<std::uint64_t> follows);
  void release(std::uint64_t commit);

  ServerState& state_;
  const std::filesystem::path path_;
  const std::uint64_t limit_;
  const bool check_;

  std::mutex file_mutex_;  // the copy, the file and the numbers below
  Store image_;            // the store as the journal's entries leave it
  fs::OwnedFd fd_;
  std::uint64_t written_ = 0;  // the last commit in the journal (or in state.json)
  bool broken_ = false;        // an append failed: the next pass saves whole
  std::atomic<std::uint64_t> size_{0};

  std::mutex wake_mutex_;
  std::condition_variable wake_cv_;
  std::atomic<bool> wake_pending_{false};
  bool stopping_ = false;

  std::atomic<std::uint64_t> durable_{0};
  std::mutex waiters_mutex_;
  std::condition_variable durable_cv_;
  std::vector<std::pair<std::uint64_t, std::weak_ptr<async::detail::Waiter>>> waiters_;

  std::thread writer_;
};

// The journal's size limit: ZENIP_JOURNAL_LIMIT_MIB mebibytes, 64 unless set.
std::uint64_t journal_size_limit();

}  // namespace zenip::server
