#pragma once
// What the first page's tests draw their pages from: a block of a kind with its HTML,
// and the book document they stand in.
#include <string>
#include <utility>

#include "model/documents/document.hpp"
#include "model/pages/page.hpp"

namespace zenip::server::http::first_page_fixtures {

inline model::PageBlock block(std::string key, model::BlockKind kind, std::string html) {
  model::PageBlock made;
  made.key = std::move(key);
  made.kind = kind;
  made.html = std::move(html);
  return made;
}

inline model::Document book_document() {
  model::Document document;
  document.id = "d1";
  document.format = "book";
  return document;
}

}  // namespace zenip::server::http::first_page_fixtures
