#pragma once
// ServerState: the one shared record of a running server, built once at start and
// reached by every handler, route and background task through a shared pointer.
//
// What guards what:
//   the Store          the state lock (lock_store); held only to find, copy and
//                      change records, never for file, network, process or engine
//                      work, and never across a co_await; held shared (read_store)
//                      by reads that change nothing under it
//   events             the broadcast channel of change events (capacity 1024); its own
//   dirty              set after a change; cleared by the save that takes it
//   saver_running      set once by start_store_saver; until then commits save at once
//   saver_wake         wakes the store saver; keeps one pending wake
//   save_lock          one save at a time, and save_copy
//   the two URLs       their own read-write lock
//   shutdown           `server.stop` wakes every waiter of it
//   listeners          callers of `events.wait` now waiting
//   features           each feature's part its own locks, said in server/features.hpp
//   reviews            the review cache's own locks; never held with the state lock
//   plugins            the plugin registry's own two locks (plugin/registry.hpp)
//   plugin_host        its slots and cache mutexes and one lock per plugin (plugin/host.hpp);
//                      never held with the state lock
//   journal_marks      the state lock held whole, or shared by the journal's first copy
//                      of the store (no other reader of them holds it shared)
//   journal            its own locks (state/journal.hpp); its file lock before the state lock
// Lock order: save_lock before the journal's file lock before the state lock; the state lock before the URL lock;
// the features' locks as server/features.hpp says (the permission watches and the held
// pushes before the state lock, the search cache's after it).
//
// The state holds the Env in use when it was made (core/env.hpp), taken once: the disk,
// clocks and timers of this server. A test puts its own Env in place (UseEnv) before
// making the state and keeps it until the state is gone; features that need the seam
// reach it as `state.env` rather than asking for the Env in use again.
//
// The core holds the store and its lock, the events, the journal, the clock's start and
// the shared caches below the features (books, plugins, reviews). What a feature keeps
// for the life of the server is a member of Features (server/features.hpp), reached
// through features(): the core includes no feature's header.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "book/book_cache.hpp"
#include "core/env.hpp"
#include "core/time.hpp"
#include "format/format.hpp"
#include "model/events/event.hpp"
#include "plugin/host.hpp"
#include "plugin/registry.hpp"
#include "server/state/store.hpp"
#include "server/state/store_changes.hpp"

namespace zenip::review {
class ReviewCache;
}

// The event channel, the wake-up signals and the journal's replay are held on the heap,
// so that this header names them without including the runtime's and the store file's
// headers (server/async/broadcast.hpp, server/async/signal.hpp,
// server/persist/journal_file.hpp): a unit that uses one includes its header.
namespace zenip::server::async {
template <class T>
class Broadcast;
class WakeSignal;
}  // namespace zenip::server::async
namespace zenip::server::persist {
struct Replay;
}  // namespace zenip::server::persist

namespace zenip::server {

// What the features keep for the life of the server (server/features.hpp).
class Features;
// Deletes them through the function their maker gave, so that the core's destructor
// needs no feature's code either.
struct FeaturesDeleter {
  void (*destroy)(Features* features) noexcept = nullptr;
  void operator()(Features* features) const noexcept { destroy(features); }
};
// What the state's constructor makes its features with: new_server_state (features.cpp)
// hands it make_features, so the core itself names no feature and links without them.
using FeaturesMaker = std::unique_ptr<Features, FeaturesDeleter> (*)(const class ServerState& state);

class Journal;

inline constexpr std::size_t event_channel_capacity = 1024;

// The commits that changed the store, numbered under the state lock, and the threads
// they edited since the journal's writer last took them (state/journal.hpp).
struct JournalMarks {
  bool tracking = false;  // set once the writer took its copy of the store
  std::uint64_t commit = 0;
  std::vector<std::string> threads;
  bool all_threads = false;
  // Threads every commit naming them said which of their replies it touched: those.
  std::unordered_map<std::string, std::vector<std::size_t>> replies;
};

// The Store, held locked for as long as this lives.
class LockedStore {
 public:
  LockedStore(std::shared_mutex& mutex, Store& store) : lock_(mutex), store_(&store) {}
  Store& operator*() const { return *store_; }
  Store* operator->() const { return store_; }

 private:
  std::unique_lock<std::shared_mutex> lock_;
  Store* store_;
};

// The Store held for reading for as long as this lives: other readers read beside it,
// changes wait for it to go.
class ReadStore {
 public:
  ReadStore(std::shared_mutex& mutex, const Store& store) : lock_(mutex), store_(&store) {}
  const Store& operator*() const { return *store_; }
  const Store* operator->() const { return store_; }

 private:
  std::shared_lock<std::shared_mutex> lock_;
  const Store* store_;
};

class ServerState {
 public:
  // Use new_server_state. `make_features` is called last, with the rest of the state made.
  ServerState(std::filesystem::path state_path, Store store, FeaturesMaker make_features);

  LockedStore lock_store() { return LockedStore(store_mutex_, store_); }
  // For a read that changes nothing kept under the state lock (neither the store nor
  // what the lock guards beside it): it may run beside other such reads and beside the
  // journal's first copy of the store.
  ReadStore read_store() { return ReadStore(store_mutex_, store_); }

  Env& env;                                     // the Env in use when the state was made
  const std::filesystem::path state_path;       // state.json in the home folder
  const std::filesystem::path attachments_dir;  // "attachments" beside it
  const std::filesystem::path http_dir;         // "http" beside it
  const time::Timestamp started_at;

  const std::unique_ptr<async::Broadcast<model::Event>> events;  // capacity event_channel_capacity
  std::atomic<bool> dirty{false};
  std::atomic<bool> saver_running{false};
  const std::unique_ptr<async::WakeSignal> saver_wake;
  std::mutex save_lock;
  // What the last save wrote, kept for the next one: copied into under the state lock,
  // it reuses its memory, so the lock is held for little more than the bytes' copy.
  // Guarded by save_lock.
  Store save_copy;
  const std::unique_ptr<async::WakeSignal> shutdown;
  std::atomic<std::int64_t> listeners{0};
  // The diagram formats documents and books are read with, and the one cache of loaded
  // books (its own lock; books load on the blocking pool, never under the state lock).
  const format::FormatRegistry formats = format::diagram_formats();
  book::BookCache books;
  // What review computations found (review/cache.hpp): computed reviews, their shared
  // history, the line cache and the review watcher's wake-up; its own locks, never
  // held with the state lock.
  const std::shared_ptr<review::ReviewCache> reviews;
  // The plugins installed in the home folder's `plugins` folder and those the loaded
  // books brought; and the host that runs their server halves (logs in `logs`).
  const std::shared_ptr<plugin::PluginRegistry> plugins;
  plugin::PluginHost plugin_host;
  // Brings the file watcher's watch set in line with the open documents at once (the
  // watcher sets it at start, before the server takes calls; empty without a watcher).
  // An open calls it before it answers, so a change written after the answer is always
  // seen, not only once the watcher has heard of the open.
  std::function<void()> watch_open_documents;
  // The numbers of the commits that changed the store (under the state lock), and the
  // last of them, readable without it: a request that raised it waits, before it
  // answers, until the journal holds it.
  JournalMarks journal_marks;
  std::atomic<std::uint64_t> commits{0};
  // What every commit changed, for the readers that follow it (under the state lock).
  StoreChanges store_changes;
  // What the journal's replay at load added to state.json, and what it kept aside.
  const std::unique_ptr<persist::Replay> journal_replay;

  // The server's base URL (scheme, 127.0.0.1 and the bound port) and its local URL;
  // empty until the server start sets them.
  void set_server_url(std::string url);
  void set_local_url(std::string url);
  std::string server_url() const;
  // The local URL when set, else the base URL.
  std::string server_local_url() const;
  // The local socket's path as the status names it, kept by the first status that could
  // name it (a running server's home folder does not move); empty until then.
  std::string status_socket() const;
  void keep_status_socket(std::string path);

  // Changed by every change of either URL (0 while neither is set; no other state has
  // the same one): what is built from them is built again only when it changed,
  // without copying the URLs under their lock at every request.
  std::uint64_t urls_version() const { return urls_version_.load(std::memory_order_acquire); }

  // The features' parts (server/features.hpp); made with the state, gone with it.
  Features& features() const { return *features_; }

  // The journal's writer, once the store saver runs (start_store_saver); none before.
  Journal* journal() const { return journal_.load(std::memory_order_acquire); }
  void start_journal();
  ~ServerState();

 private:
  std::shared_mutex store_mutex_;
  Store store_;
  mutable std::shared_mutex url_mutex_;
  std::string server_url_;
  std::string local_url_;
  std::atomic<std::uint64_t> urls_version_{0};
  std::string status_socket_;  // under url_mutex_
  const std::unique_ptr<Features, FeaturesDeleter> features_;
  // Last, so that the writer, which reads the store, stops before anything else goes.
  std::unique_ptr<Journal> journal_owner_;
  std::atomic<Journal*> journal_{nullptr};
};

// Loads the store from `state_path` and builds the state with its features (made in
// server/features.cpp). A store that cannot be loaded is the error, and the server does
// not start.
std::shared_ptr<ServerState> new_server_state(const std::filesystem::path& state_path);
// The state of a loaded store, its features made by `make_features`.
std::shared_ptr<ServerState> load_server_state(const std::filesystem::path& state_path, FeaturesMaker make_features);

// The cursor, read under the state lock.
std::uint64_t current_cursor(ServerState& state);

}  // namespace zenip::server
