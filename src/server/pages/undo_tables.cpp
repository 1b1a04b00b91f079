#include "server/pages/undo_tables.hpp"

namespace zenip::server::pages {

UndoTable<PageUndo>& page_undos() {
  static UndoTable<PageUndo> table;
  return table;
}

TokenMaker page_undo_token(std::string document_id) {
  return [document_id = std::move(document_id)](std::int64_t micros) {
    return document_id + "-" + std::to_string(micros);
  };
}

std::string record_page_undo(std::string_view document_id, std::vector<TrashedFile> moves,
                             std::vector<model::Comment> threads) {
  return page_undos().insert(page_undo_token(std::string(document_id)), PageUndo{std::move(moves), std::move(threads)});
}

}  // namespace zenip::server::pages
