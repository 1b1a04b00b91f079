#pragma once
// The watched place as it is now: a watch's snapshot (missing, present without content,
// or a text), the diagram a node watch lives in, and the file that holds the target.
// Reads files and renders pages: never under the state lock. A page is rendered at most
// once per PageRenders, however many watches look at it.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "book/book.hpp"
#include "format/format.hpp"
#include "model/shared/diagram.hpp"
#include "model/documents/document.hpp"
#include "model/pages/page.hpp"
#include "model/sessions/watch.hpp"
#include "render/picture_block.hpp"
#include "server/documents/page_rendering.hpp"

namespace zenip::server {

struct WatchSnapshot {
  bool present = false;
  std::optional<std::string> content;  // none: present without content (a property not set)
  bool operator==(const WatchSnapshot&) const = default;
};

// The rendered pages of one book, each rendered on first use.
class PageRenders {
 public:
  PageRenders(const book::Book& book, std::string document_id, PageTools tools)
      : book_(book), document_id_(std::move(document_id)), tools_(std::move(tools)) {}
  // The page with that key (book pages only), rendered; none when there is none.
  const model::PageView* page(const std::string& key);
  const book::Book& book() const { return book_; }
  const format::FormatRegistry& formats() const { return tools_.formats; }

 private:
  const book::Book& book_;
  std::string document_id_;
  PageTools tools_;
  std::map<std::string, std::optional<model::PageView>> pages_;
};

// The diagram of a node watch: its file, its text and its outline.
struct WatchedDiagram {
  std::filesystem::path path;
  std::string text;
  model::DiagramOutline outline;
};

// For a document that is no book: its own file. For a book: the diagram file the
// watch names, or with `page` the first diagram of that page whose id, path or file
// name is the watch's `diagram`. None when it cannot be found or read.
std::optional<WatchedDiagram> resolve_watched_diagram(const model::Document& document, PageRenders* pages,
                                                      const format::FormatRegistry& formats,
                                                      const model::Watch& watch);

// The target's content now. `pages` is the book's (null for a document that is no book).
WatchSnapshot watch_snapshot(const model::Document& document, PageRenders* pages,
                             const format::FormatRegistry& formats, const model::Watch& watch);

// The file that holds the target: a node watch's diagram file, a page's shown file.
std::optional<std::filesystem::path> watch_target_file(const model::Document& document, PageRenders* pages,
                                                       const format::FormatRegistry& formats,
                                                       const model::Watch& watch);

}  // namespace zenip::server
