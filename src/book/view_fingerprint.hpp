#pragma once
// A second fingerprint for pages that show views: what their views show (the rows and
// columns they list and the book's property catalogue) can change although the page's
// own text did not. The loader appends it to such a page's `hash`, so clients notice.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/pages/book_outline.hpp"

namespace zenip::book {

// A page with view blocks: its id and the source texts of its view blocks, in order.
struct PageViews {
  std::string id;
  std::vector<std::string> sources;
};

struct ViewContext {
  const model::PageList& pages;  // in book order
  std::span<const model::PropertyDeclaration> properties;
  std::filesystem::path root;
};

// The FNV-1a 64 of the catalogue, then each view's rows and columns, as compact JSON;
// none when no page has the id.
std::optional<std::pair<std::string, std::uint64_t>> view_fingerprint_of_page(const ViewContext& context,
                                                                              const PageViews& views);

// One fingerprint per entry whose page exists, in entry order.
std::vector<std::pair<std::string, std::uint64_t>> view_fingerprints(std::span<const PageViews> entries,
                                                                     const ViewContext& context);

}  // namespace zenip::book
