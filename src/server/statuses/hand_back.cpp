#include "server/statuses/hand_back.hpp"

#include <variant>

#include "model/event.hpp"
#include "server/state/store.hpp"

namespace zenip::server {

std::optional<time::Timestamp> last_handed_back_at(const Store& store, const model::Document& document) {
  std::optional<time::Timestamp> latest;
  auto consider = [&](const std::optional<time::Timestamp>& moment) {
    if (moment && (!latest || *latest < *moment)) latest = moment;
  };
  const model::Session* session = nullptr;
  if (document.session_id) {
    for (const auto& candidate : store.sessions) {
      if (candidate.id == *document.session_id) {
        session = &candidate;
        break;
      }
    }
  }
  if (session) consider(session->handed_back_at);
  consider(store.handed_back_at);
  for (const auto& event : store.events) {
    if (!std::holds_alternative<model::ReviewSubmitted>(event.payload)) continue;
    if (event.session_id && event.session_id != document.session_id) continue;
    consider(event.ts);
  }
  if (session && session->auto_send && session->notifier) consider(session->notifier->delivered_at);
  return latest;
}

}  // namespace zenip::server
