#pragma once
// `status` and `server.stop`. The status tells the command line, the desktop app and
// the pages which server answers and what it holds; the pages get it in the greeting
// of their WebSocket. Its counts and cursor belong to one moment: the state lock is
// held for all of them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::server {

class ServerState;

struct StatusResult {
  std::string version;
  std::string commit;
  std::optional<std::int64_t> committed;  // the commit's time in Unix seconds
  std::uint32_t pid = 0;
  std::string url;
  std::string local_url;  // the local URL when set, else `url`
  std::filesystem::path socket;  // zenip.sock; empty when it cannot be determined
  std::uint64_t sessions = 0;  // not closed
  std::uint64_t documents = 0;  // not closed
  // Open threads, but not those whose context names pages only under "archive/".
  std::uint64_t open_comments = 0;
  std::int64_t listeners = 0;
  std::uint64_t notifiers = 0;  // sessions not closed that have a notifier
  std::uint64_t cursor = 0;
  time::Timestamp started_at;
  bool app_key_required = false;
  bool operator==(const StatusResult&) const = default;
};
const record::Struct& describe(record::Tag<StatusResult>);

StatusResult handle_status(ServerState& state);
// Wakes every task waiting on the state's shutdown signal; the method answers
// {"stopping": true}.
void handle_server_stop(ServerState& state);

}  // namespace zenip::server
