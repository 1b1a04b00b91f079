/*
 * Finds the file behind a book's page and reports it as written by the calling agent, along the
 * same path as a write that a tool's hook reports.
 */
#include "server/agent_feature/agent_page_writes.hpp"

#include <algorithm>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "server/agent_feature/agent_hooks.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

void note_agent_page_write(ServerState& state, std::string_view document, std::string_view page,
                           const model::AgentIdentity& caller) {
  try {
    const auto found = find_document_copy(state, document);
    if (!found || found->format != "book") return;
    const auto book = book::load_book_cached(state.books, found->path, server_book_inputs(state));
    const auto& pages = book->outline.pages;
    const auto entry = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p.id == page; });
    if (entry == pages.end()) return;
    // Comes last because it re-hashes a file, which is needed only for a known page. The result is
    // dropped: for a caller that is no agent of a live session nothing is recorded.
    note_agent_file_write(state, caller, entry->file ? *entry->file : entry->path);
  } catch (const Error&) {
    // A book that no longer loads has no file to re-hash; the change itself stands.
  }
}

}  // namespace zenip::server
