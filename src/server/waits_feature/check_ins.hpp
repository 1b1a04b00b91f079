#pragma once
// The notifier's check-in pass, on every tick while the flag `wait_conditions` is
// on: every open document's statuses taken under the state lock, in holds of a few
// milliseconds (kept per thread and made again only where they may have changed,
// status_cache.hpp); each check they say is due recorded in its thread (`asked`) and sent as one `asked` event per
// agent and session; documents whose statuses changed since the last pass announced
// with the transient `statuses_changed`.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/shared.hpp"
#include "core/time.hpp"
#include "model/conversations/conversation_status.hpp"
#include "server/statuses/conversation_status.hpp"

namespace zenip::server {

class ServerState;

// The statuses each document had on the previous pass; its own lock, never held
// together with the state lock.
class LastStatuses {
 public:
  using Snapshot = std::map<std::string, model::ConversationStatus>;
  struct Candidate {
    std::string document;
    std::optional<std::string> session;
    Shared<Snapshot> statuses;  // an unchanged document's is the same one
    bool remade = false;        // its statuses changed since first made (StatusCache::remade)
  };
  struct Changed {
    std::string document;
    std::optional<std::string> session;
  };
  // Keeps the candidates' snapshots and forgets the other documents; answers the
  // documents seen before whose statuses differ now, and those met for the first time
  // whose statuses changed since first made: a page that read them before this
  // pass first met the document (all of it done between two passes) may show older ones.
  std::vector<Changed> changed(std::vector<Candidate> candidates);
  void clear();
  bool empty();

 private:
  std::mutex mutex_;
  std::map<std::string, Shared<Snapshot>> snapshots_;
};

// The remembered statuses of the state (one per server).
LastStatuses& last_statuses_of(ServerState& state);

void check_in_on_quiet_threads(ServerState& state);

// How the pass holds the state lock: a first pass over a large store works out every
// thread's status, and whoever else needs the lock (a request, the start's own reads)
// would wait for all of it. So it holds the lock for about `hold` at a time, each
// document's statuses made within one hold (as that document stood then), and lets go
// between holds (`between` runs there, for tests).
struct StatusesPass {
  std::chrono::steady_clock::duration hold = std::chrono::milliseconds(2);
  std::function<void()> between;
};

// The part of the pass under the state lock: every open document's statuses, in store
// order.
std::vector<LastStatuses::Candidate> open_document_statuses(ServerState& state, const StatusSettings& settings,
                                                            time::Timestamp now, const StatusesPass& pass = {});

}  // namespace zenip::server
