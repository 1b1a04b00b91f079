#pragma once
// The store most server tests start from: session s1 ("work") and the book at a
// folder as document d1 ("Book") of that session, the counters past both.
#include <filesystem>

#include "server/state/store.hpp"

namespace zenip::testing {

inline server::Store store_with_book(const std::filesystem::path& book, model::Session session = {}) {
  server::Store store;
  session.id = "s1";
  session.name = "work";
  store.sessions.push_back(std::move(session));
  model::Document document;
  document.id = "d1";
  document.path = book;
  document.title = "Book";
  document.format = "book";
  document.session_id = "s1";
  store.documents.push_back(document);
  store.counters.session = 1;
  store.counters.document = 1;
  return store;
}

}  // namespace zenip::testing
