/*
 * Gathers the moments at which work was handed over and answers, for one document, with the latest
 * that counts for it. The constructor walks the sessions and events once and fills maps by session
 * id; the lookup then merges the store-wide moments with those of the document's session. A review
 * submitted for no session counts for every document.
 */
#include "server/statuses/hand_back.hpp"

#include <variant>

#include "model/events/event.hpp"
#include "server/state/store.hpp"

namespace zenip::server {
namespace {

void keep_latest(std::optional<time::Timestamp>& latest, const std::optional<time::Timestamp>& moment) {
  if (moment && (!latest || *latest < *moment)) latest = moment;
}

}  // namespace

HandBacks::HandBacks(const Store& store) : store_(store.handed_back_at) {
  for (const auto& session : store.sessions) {
    auto [found, made] = sessions_.try_emplace(session.id);
    if (!made) continue;
    keep_latest(found->second, session.handed_back_at);
    if (session.auto_send && session.notifier) keep_latest(found->second, session.notifier->delivered_at);
  }
  for (const auto& event : store.events) {
    if (!std::holds_alternative<model::ReviewSubmitted>(event.payload)) continue;
    // The conditional yields a reference, so keep_latest updates the slot itself; a session's
    // first review creates an empty slot, which it then fills.
    keep_latest(event.session_id ? reviews_[*event.session_id] : sessionless_review_, event.ts);
  }
}

std::optional<time::Timestamp> HandBacks::of(const model::Document& document) const {
  std::optional<time::Timestamp> latest = store_;
  keep_latest(latest, sessionless_review_);
  if (!document.session_id) return latest;
  if (auto session = sessions_.find(*document.session_id); session != sessions_.end()) {
    keep_latest(latest, session->second);
  }
  if (auto review = reviews_.find(*document.session_id); review != reviews_.end()) keep_latest(latest, review->second);
  return latest;
}

std::optional<time::Timestamp> last_handed_back_at(const Store& store, const model::Document& document) {
  return HandBacks(store).of(document);
}

}  // namespace zenip::server
