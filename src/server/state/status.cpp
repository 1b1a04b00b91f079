/*
 * Answers the status call and wakes the shutdown waiters on a stop call. Build facts, the process
 * id and the socket path are gathered first; the URLs, counts and cursor are then read in one hold
 * of the state lock. The field table gives each member of the result its name in the record.
 */
#include "server/state/status.hpp"

#include <unistd.h>

#include <algorithm>

#include "client/socket_path.hpp"
#include "core/build_info.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

using namespace record;

const Struct& describe(Tag<StatusResult>) {
  using S = StatusResult;
  // Built on the first call and kept for the process, so the returned reference stays valid.
  static const Struct s = structure("StatusResult", {
      field<&S::version>("version"),
      field<&S::commit>("commit"),
      field<&S::committed>("committed"),
      field<&S::pid>("pid"),
      field<&S::url>("url"),
      field<&S::local_url>("local_url"),
      field<&S::socket>("socket"),
      field<&S::sessions>("sessions"),
      field<&S::documents>("documents"),
      field<&S::open_comments>("open_comments"),
      field<&S::listeners>("listeners"),
      field<&S::notifiers>("notifiers"),
      field<&S::cursor>("cursor"),
      field<&S::started_at>("started_at"),
      field<&S::app_key_required>("app_key_required"),
  });
  return s;
}

namespace {

std::filesystem::path socket_or_empty() {
  try {
    return client::socket_path();
  } catch (...) {
    // A path that cannot be worked out does not fail the whole status: whatever is thrown becomes
    // an empty path.
    return {};
  }
}

}  // namespace

StatusResult handle_status(ServerState& state) {
  StatusResult status;
  status.version = std::string(build::version);
  status.commit = std::string(build::commit);
  status.committed = build::committed;
  status.pid = static_cast<std::uint32_t>(::getpid());
  // Found before the lock: it reads the environment, which is no state.
  status.socket = socket_or_empty();
  {
    auto store = state.lock_store();
    // The URLs have their own lock; reading them here keeps the order state lock, then URL lock.
    status.url = state.server_url();
    status.local_url = state.server_local_url();
    for (const auto& session : store->sessions) {
      // Skipped before both counts: three sessions with notifiers, one of them closed, give 2
      // sessions and 2 notifiers.
      if (session.closed) continue;
      ++status.sessions;
      if (session.notifier) ++status.notifiers;
    }
    status.documents = static_cast<std::uint64_t>(
        std::count_if(store->documents.begin(), store->documents.end(), [](const auto& d) { return !d.closed; }));
    status.open_comments = static_cast<std::uint64_t>(
        std::count_if(store->comments.begin(), store->comments.end(), [](const model::Comment& c) {
          return c.status == model::CommentStatus::open && !thread_is_archive_only(c);
        }));
    status.cursor = store->cursor;
    status.listeners = state.listeners.load();
  }
  status.started_at = state.started_at;
  status.app_key_required = state.desktop_app_key.required;
  return status;
}

void handle_server_stop(ServerState& state) { state.shutdown.notify_all(); }

}  // namespace zenip::server
