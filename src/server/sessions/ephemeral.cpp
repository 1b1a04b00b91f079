/*
 * Decides by wall-clock age when an ephemeral collaborator's time is up, and collects the sessions
 * that hold one.
 */
#include "server/sessions/ephemeral.hpp"

#include <algorithm>

#include "core/env_setting.hpp"

namespace zenip::server {

std::chrono::milliseconds ephemeral_timeout() {
  const auto ms = env_number("ZENIP_EPHEMERAL_MS");
  return std::chrono::milliseconds(ms ? *ms : 30'000);
}

bool ephemeral_time_is_up(time::Timestamp joined_at, time::Timestamp now) {
  // The nanosecond part may be negative and then takes back from the whole seconds: joined at 10.9
  // s and asked at 41.1 s gives 31000 - 800 = 30200 ms, which is past the default 30000.
  const std::int64_t lived_ms = (now.seconds - joined_at.seconds) * 1000 +
                                (static_cast<std::int64_t>(now.nanos) - joined_at.nanos) / 1'000'000;
  return lived_ms >= ephemeral_timeout().count();
}

std::vector<std::string> sessions_with_expired_ephemeral(const std::vector<model::Session>& sessions,
                                                         time::Timestamp now) {
  std::vector<std::string> ids;
  for (const auto& session : sessions) {
    const bool expired = std::any_of(session.collaborators.begin(), session.collaborators.end(), [&](const auto& c) {
      return !c.left_at && c.ephemeral && ephemeral_time_is_up(c.joined_at, now);
    });
    if (expired) ids.push_back(session.id);
  }
  return ids;
}

}  // namespace zenip::server
