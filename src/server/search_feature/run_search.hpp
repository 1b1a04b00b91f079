#pragma once
// The `search` method: finds, for a short query, pages and their sections, diagram
// nodes and glossary terms of the books, documents, sessions and conversations; ranks
// them (ranking primitives in src/search/), boosts the asked document and session,
// sorts, and keeps at most `limit` hits per group while counting all of them.
//
// The state lock is held only to find each conversation's cached texts (made anew
// where it changed) and to copy the documents and sessions; the matching, the book
// indexes and the ranking run after it is released. Only the hits kept are made whole.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/documents/document.hpp"
#include "model/search/search.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::search {

// What a search cost, for the benchmarks.
struct SearchTimings {
  std::chrono::nanoseconds lock_held{0};  // the state lock, held once per query
};

model::SearchResult run_search(ServerState& state, const model::SearchParams& params,
                               SearchTimings* timings = nullptr);

// +5 the asked document, +3 a document of the asked session, -1 a closed document,
// -5 a document whose session is closed. Only ranks.
std::int64_t document_boost(const std::optional<std::string>& asked_document,
                            const std::optional<std::string>& asked_session, const model::Document& document,
                            const model::Session* session);

// The conversation's title when it has one, else the body's words while they fit in
// 60 characters, then "…".
std::string conversation_title(const std::optional<std::string>& title, std::string_view body);

}  // namespace zenip::server::search
