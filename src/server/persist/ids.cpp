/*
 * Builds an id from a kind's letter and its own counter, raised before use: with the session
 * counter at 4 the id is `s5` and the counter stays at 5.
 */
#include "server/persist/ids.hpp"

namespace zenip::server::persist {

std::string mint_id(Counters& counters, IdKind kind) {
  auto next = [](std::uint64_t& counter, char letter) { return letter + std::to_string(++counter); };
  switch (kind) {
    case IdKind::session:
      return next(counters.session, 's');
    case IdKind::document:
      return next(counters.document, 'd');
    case IdKind::comment:
      return next(counters.comment, 'c');
    case IdKind::reply:
      return next(counters.reply, 'r');
    case IdKind::attachment:
      return next(counters.attachment, 'a');
    case IdKind::permission:
      return next(counters.permission, 'p');
    case IdKind::watch:
      return next(counters.watch, 'w');
  }
  // Reached only for a value outside the enumerators; no counter moves.
  return {};
}

}  // namespace zenip::server::persist
