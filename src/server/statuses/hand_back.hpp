#pragma once
// When a document's work was last handed to its agent: a human's message written
// before it counts as delivered in the conversations' statuses, and the document's
// view shows it.
#include <optional>
#include <string>
#include <unordered_map>

#include "core/time.hpp"
#include "model/documents/document.hpp"

namespace zenip::server {

struct Store;

// The moments of hand-back the store holds, gathered in one pass over its sessions and
// its event log, so that the hand-back of each of many documents is a lookup instead of
// a walk over every event. Made and read under the state lock; it holds no pointer into
// the store, and whoever keeps one past a commit makes it again.
class HandBacks {
 public:
  explicit HandBacks(const Store& store);
  // The last moment the document's work was handed to its agent: the latest of its
  // session's hand-back, the store's, the reviews submitted for its session (or for no
  // session) and, when the session sends at once and has a notifier, its last delivery.
  std::optional<time::Timestamp> of(const model::Document& document) const;

 private:
  std::optional<time::Timestamp> store_;               // the store's own hand-back
  std::optional<time::Timestamp> sessionless_review_;  // the last review for no session
  // Per session id: its record's hand-back and delivery (the first record of that id,
  // as a search from the front finds it) and the last review submitted for it.
  std::unordered_map<std::string, std::optional<time::Timestamp>> sessions_;
  std::unordered_map<std::string, std::optional<time::Timestamp>> reviews_;
};

// The same for one document. The caller holds the state lock.
std::optional<time::Timestamp> last_handed_back_at(const Store& store, const model::Document& document);

}  // namespace zenip::server
