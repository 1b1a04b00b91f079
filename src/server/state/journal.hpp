#pragma once
// The store's journal writer: what is acknowledged survives a crash.
//
// Every commit that changes the store is numbered under the state lock (the state's
// JournalMarks) and names the threads it edited; the commit then wakes the writer
// and goes on. The writer, on a thread of its own, takes what all commits since its
// last pass changed (one short hold of the state lock: the collections compared with
// its own copy of the store, the named threads' changes taken), appends it as one entry to
// state.journal and makes it durable with one fdatasync for the whole group. Only
// then are the commits of the group durable: an answer to a request that committed
// waits for that (wait_durable), events are broadcast at once as before.
//
// A commit is answered as done only once its group is on disk. When the append fails
// (a full disk, a file system that cannot be written), the commits of the group stay
// in the writer's copy and in memory, their callers get "the change could not be
// saved: <cause>", and the writer tries again every half second and with every commit:
// once the disk takes it, everything held goes out in one append. A failed append
// leaves no half frame: the file is cut back to its last whole one before the next.
//
// A full save (checkpoint) writes state.json from a copy of its own, which it brings up
// to date from the entries the writer hands it, so it holds neither the state lock nor
// the writer: commits meanwhile wait for their own group only. Before the new
// state.json takes its place, the journal gets a mark naming it and its last commit;
// then a new journal follows the file, beginning with the entries written since. A
// checkpoint that fails leaves the journal as it was, and appends go on. It runs when
// the saver's period ends, at shutdown, and when the journal grows past its size limit.
// At start the loader replays the journal onto state.json (persist/journal_file.hpp).
//
// With ZENIP_JOURNAL_CHECK=1 (the test suite sets it) each pass also compares its
// copy with the store under the lock and ends the process, naming the collection,
// when a commit changed a thread it did not name: a change the journal would miss.
//
// Lock order: the journal's file lock before the state lock; save_lock before both.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/fs.hpp"
#include "core/mapped_file.hpp"
#include "core/time.hpp"
#include "server/persist/journal_entry.hpp"
#include "server/persist/journal_file.hpp"
#include "server/async/task.hpp"
#include "server/state/store.hpp"

namespace zenip::server {

class ServerState;
namespace async::detail {
class WaiterRef;
}

// A failure that lasts: what failed and since when.
struct WriteTrouble {
  std::string cause;
  time::Timestamp since;
};

class Journal {
 public:
  // Starts the writer for `state`, whose store was loaded from state_path (and the
  // journal beside it replayed): a new journal follows state.json, written first when
  // the replay added to it. Where neither can be written, the replayed journal goes on.
  // Its copy of the store is made on a thread of its own holding the store for reading:
  // reads go on meanwhile, commits wait for the copy, the writer's first pass too. After
  // a start that had no journal entries to replay, that thread also takes the hash of
  // state.json the new journal names, which the writer's first pass then writes, once it
  // has checked the journal found, if any (kept aside when it follows another file); a
  // journal the disk refuses then is tried again as an append is, the commits meanwhile
  // not saved.
  explicit Journal(ServerState& state);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // After a commit changed the store: the writer takes it in its next pass.
  void wake();
  // Whether every commit up to `commit` is on disk.
  bool durable(std::uint64_t commit) const { return durable_.load(std::memory_order_acquire) >= commit; }
  // Returns once every commit up to `commit` is on disk. Fails with "the change could
  // not be saved: <cause>" when the journal could not be written with it.
  async::Task<void> wait_durable(std::uint64_t commit);
  void wait_durable_blocking(std::uint64_t commit);
  // Returns once every commit up to `commit` is on disk or was answered as not saved.
  async::Task<void> wait_settled(std::uint64_t commit);
  // A full save now. False when state.json could not be written (logged; the journal
  // still holds every change, or the commits that it does not were answered so).
  bool checkpoint();
  // The bytes of the journal now (its size limit starts a full save).
  std::uint64_t size() const { return size_.load(); }
  // While appends fail: why and since when (commits are not saved meanwhile).
  std::optional<WriteTrouble> append_trouble() const;
  // While full saves fail: why and since when (the journal holds the changes).
  std::optional<WriteTrouble> checkpoint_trouble() const;
  // A journal found with nothing to apply that followed another state.json, kept aside
  // by the writer's first pass (the replay keeps aside any other it cannot follow).
  std::optional<persist::KeptAside> kept_aside() const;

 private:
  void run();
  bool write_pending();
  bool flush_pending();
  int append_now(std::string_view bytes);
  bool save_whole();
  void start_file(std::optional<std::uint64_t> follows, std::string_view carried);
  void continue_file(std::uint64_t end);
  void release(std::uint64_t commit);
  void fail(std::uint64_t commit, const std::string& cause);
  void recovered();
  void note_checkpoint(std::optional<std::string> failure);
  void start_limit_checkpoint();
  bool holding_failure() const;
  void start_tracking();
  void wait_for_image();
  bool start_later_file();

  ServerState& state_;
  const std::filesystem::path path_;
  const std::uint64_t limit_;
  const bool check_;

  std::mutex checkpoint_mutex_;  // one checkpoint at a time, and its copy
  Store checkpoint_image_;       // the store as the entries handed to it leave it

  std::mutex file_mutex_;  // the copy, the file and the numbers below
  Store image_;            // the store as the journal's entries leave it; read once ready
  // The first copy of the store is made on a thread of its own (copier_): image_ is
  // read only once image_ready_ is set, under image_mutex_.
  std::mutex image_mutex_;
  std::condition_variable image_cv_;
  bool image_ready_ = false;
  // A new journal left for the writer's first pass (file_later_): state.json's bytes
  // as the start read them until the copy's thread has taken their hash, then the hash.
  std::shared_ptr<const fs::MappedFile> later_bytes_;
  std::optional<std::uint64_t> later_follows_;
  bool file_later_ = false;
  std::optional<persist::FoundJournal> unchecked_;  // the journal found, to check first
  std::optional<std::uint64_t> found_end_;          // it follows the file: appends may go on there
  fs::OwnedFd fd_;
  std::uint64_t written_ = 0;    // the last commit in the copy
  std::uint64_t file_size_ = 0;  // the file's whole frames
  std::string pending_;          // frames not on disk yet, for commits up to pending_commit_
  std::uint64_t pending_commit_ = 0;
  bool torn_ = false;    // a failed append may have left bytes after file_size_
  bool folded_ = false;  // what was pending outgrew the limit: the next whole save writes the copy
  std::vector<persist::JournalEntry> unapplied_;  // entries the checkpoint's copy has not taken
  std::uint64_t unapplied_bytes_ = 0;
  bool checkpoint_copy_stale_ = false;  // too much for it to take: it copies the writer's
  bool marking_ = false;                // a checkpoint between its snapshot and its new journal
  std::string after_mark_;              // the frames on disk since that snapshot
  std::atomic<std::uint64_t> size_{0};

  std::mutex wake_mutex_;
  std::condition_variable wake_cv_;
  std::atomic<bool> wake_pending_{false};
  bool stopping_ = false;
  std::atomic<bool> limit_checkpoint_{false};
  std::atomic<std::chrono::steady_clock::time_point> limit_retry_at_{};
  std::thread limit_thread_;

  std::atomic<std::uint64_t> durable_{0};
  std::atomic<std::uint64_t> failed_{0};  // the last commit answered as not saved
  mutable std::mutex waiters_mutex_;
  std::condition_variable durable_cv_;
  std::vector<std::pair<std::uint64_t, async::detail::WaiterRef>> waiters_;
  std::vector<async::detail::WaiterRef> take_waiters_up_to(std::uint64_t commit);
  std::optional<WriteTrouble> append_trouble_;      // under waiters_mutex_
  std::optional<WriteTrouble> checkpoint_trouble_;  // under waiters_mutex_
  std::optional<persist::KeptAside> kept_aside_;    // under waiters_mutex_

  std::thread writer_;
  // Last: joined first when the journal goes, also when its start failed.
  std::jthread copier_;
};

// The journal's size limit: ZENIP_JOURNAL_LIMIT_MIB mebibytes, 64 unless set.
std::uint64_t journal_size_limit();

}  // namespace zenip::server
