/*
 * Stores what a page step needs to be undone in the table kept by the server's features, and
 * returns the token for it.
 */
#include "server/pages/undo_tables.hpp"

#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {

UndoTable<PageUndo>& page_undos(ServerState& state) { return state.features().page_undos; }

TokenMaker page_undo_token(std::string document_id) {
  // The closure owns its copy of the id, so it outlives this call; `doc` with 1500 gives
  // `doc-1500`.
  return [document_id = std::move(document_id)](std::int64_t micros) {
    return document_id + "-" + std::to_string(micros);
  };
}

std::string record_page_undo(ServerState& state, std::string_view document_id, std::vector<TrashedFile> moves,
                             std::vector<model::Comment> threads) {
  return page_undos(state).insert(page_undo_token(std::string(document_id)),
                                  PageUndo{std::move(moves), std::move(threads)});
}

}  // namespace zenip::server::pages
