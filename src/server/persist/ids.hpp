#pragma once
// Minting ids: one letter per kind and the kind's counter after adding one, so the
// first document of a new store is "d1". Called under the state lock in the same
// change as the record it names, so the counter and the record reach the file in the
// same save, and a restart continues from the saved counter.
#include <string>

#include "server/persist/store.hpp"

namespace zenip::server::persist {

enum class IdKind { session, document, comment, reply, attachment, permission, watch };

std::string mint_id(Counters& counters, IdKind kind);

}  // namespace zenip::server::persist
