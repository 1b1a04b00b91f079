#pragma once
// The watch timers: one server task that listens to the state's events and runs the
// watch check of a document two seconds after the first change of it that found no
// check pending (a burst of changes costs one check). It also notes the human's page
// and diagram edits (`page_edited`, `diagram_edited`) among the recent file writes, so
// the check can tell who changed a file.
//
// When the task falls behind the event channel, the changes it missed are unknown: it
// then schedules a check of every document a watch names, so no watched change goes
// untold. Checks run on the blocking pool, one at a time; a failing check is logged and
// the task goes on. The task ends with the server.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/events/event.hpp"
#include "server/async/broadcast.hpp"

namespace zenip::server {

class ServerState;
namespace async {
class Runtime;
}

// The documents whose check is due, and when. At most one entry per document; a change
// of a document already pending keeps its due time.
class WatchCheckSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds delay{2};

  void changed(const std::string& document_id, Clock::time_point now);
  std::optional<Clock::time_point> next_due() const;
  // The documents due at `now`, taken out, earliest first.
  std::vector<std::string> take_due(Clock::time_point now);
  bool empty() const { return pending_.empty(); }

 private:
  std::map<std::string, Clock::time_point> pending_;
};

// What one received event (or lag report) does to the schedule and the recent writes.
void handle_watch_event(ServerState& state, WatchCheckSchedule& schedule,
                        const async::Received<model::Event>& received, WatchCheckSchedule::Clock::time_point now);

// The ids of the documents some watch of some session names, each once.
std::vector<std::string> watched_documents(ServerState& state);

// Starts the task; called once at server start.
void start_watch_timers(const std::shared_ptr<ServerState>& state, async::Runtime& runtime);

}  // namespace zenip::server
