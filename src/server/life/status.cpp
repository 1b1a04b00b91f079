#include "server/life/status.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "client/socket_path.hpp"
#include "core/build_info.hpp"
#include "server/app_key.hpp"
#include "server/features.hpp"
#include "server/persist/journal_file.hpp"
#include "server/state/journal.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "server/async/signal.hpp"

namespace zenip::server {

namespace {

std::filesystem::path socket_or_empty() {
  try {
    return client::socket_path();
  } catch (...) {
    // The path is only named for the status; when the home folder cannot be named now,
    // the status shows none and the running server, which found its home at start,
    // keeps answering. Nothing is written here, so nothing is lost.
    return {};
  }
}

// The server's addresses as the status names them, as last copied on this thread:
// copied again only when the URLs changed since (their version is unique in the
// process; 0, no URL set, is shared by every state and never trusted) or while the
// socket could not be named. So a status takes no lock of the URLs and makes no path
// from text; a version read before the URLs it stands for only copies them again.
struct Addresses {
  std::uint64_t version = 0;
  std::string url;
  std::string local_url;
  std::filesystem::path socket;
};

const Addresses& current_addresses(ServerState& state) {
  thread_local Addresses kept;
  const std::uint64_t version = state.urls_version();
  if (version != 0 && kept.version == version && !kept.socket.empty()) return kept;
  // Named outside any lock: naming it reads the environment, which is no state.
  std::string socket = state.status_socket();
  if (socket.empty()) {
    socket = socket_or_empty().native();
    if (!socket.empty()) state.keep_status_socket(socket);
  }
  kept.socket = std::move(socket);
  kept.url = state.server_url();
  kept.local_url = state.server_local_url();
  kept.version = version;
  return kept;
}

}  // namespace

StatusResult handle_status(ServerState& state) {
  StatusResult status;
  status.version = std::string(build::version);
  status.commit = std::string(build::commit);
  status.committed = build::committed;
  // Asked once: the server never forks without starting another program.
  static const auto pid = static_cast<std::uint32_t>(::getpid());
  status.pid = pid;
  const Addresses& addresses = current_addresses(state);
  status.url = addresses.url;
  status.local_url = addresses.local_url;
  status.socket = addresses.socket;
  {
    auto store = state.read_store();
    for (const auto& session : store->sessions) {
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
    // A count of waiting callers; never below zero, whatever the guards did.
    status.listeners = static_cast<std::uint64_t>(std::max<std::int64_t>(state.listeners.load(), 0));
  }
  status.started_at = state.started_at;
  status.app_key_required = app_key_needed(state.features().desktop_app_key);
  return status;
}

model::StatusAnswer status_answer(ServerState& state) {
  model::StatusAnswer answer{handle_status(state), state.features().unmatched_hooks.last(), {}, {}, {}, {}};
  {
    auto store = state.read_store();
    for (const auto& session : store->sessions) {
      if (session.closed) continue;
      for (const auto& c : session.collaborators) {
        if (!c.left_at && !c.channel && c.role != model::Role::subagent && !c.agent.pane) {
          answer.unpushed.push_back(c.name + " (" + session.name + ")");
        }
      }
    }
  }
  if (Journal* journal = state.journal()) {
    if (auto trouble = journal->append_trouble()) answer.not_saving = model::StorageTrouble{trouble->cause, trouble->since};
    if (auto kept = journal->kept_aside()) {
      answer.journal_kept_aside =
          model::KeptJournal{persist::journal_path(state.state_path), kept->kept_as, kept->damaged_at, kept->damage};
    }
    if (auto trouble = journal->checkpoint_trouble()) {
      answer.state_file_not_replaced = model::StorageTrouble{trouble->cause, trouble->since};
    }
  }
  const persist::Replay& replay = *state.journal_replay;
  if (replay.kept_aside) {
    answer.journal_kept_aside = model::KeptJournal{persist::journal_path(state.state_path), *replay.kept_aside,
                                                   replay.damaged_at, replay.damage};
  }
  return answer;
}

void handle_server_stop(ServerState& state) { state.shutdown->notify_all(); }

}  // namespace zenip::server
