#pragma once
// When a document's work was last handed to its agent: a human's message written
// before it counts as delivered in the conversations' statuses, and the document's
// view shows it.
#include <optional>

#include "core/time.hpp"
#include "model/document.hpp"

namespace zenip::server {

struct Store;

// The last moment the document's work was handed to its agent: the latest of its
// session's hand-back, the store's, the reviews submitted for its session (or for no
// session) and, when the session sends at once and has a notifier, its last delivery.
// The caller holds the state lock.
std::optional<time::Timestamp> last_handed_back_at(const Store& store, const model::Document& document);

}  // namespace zenip::server
