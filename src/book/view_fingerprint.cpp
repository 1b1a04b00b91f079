/*
 * Renders the property catalogue, then the rows and columns of each view block, as compact JSON
 * into one buffer and hashes it. The same inputs in the same order give the same number, and a
 * page without sources gets the hash of the catalogue alone.
 */
#include "book/view_fingerprint.hpp"

#include <algorithm>

#include "book/book_read.hpp"
#include "core/record.hpp"
#include "render/view_block.hpp"
#include "render/view_rows.hpp"
#include "render/view_reader.hpp"

namespace zenip::book {

namespace {

// Each array keeps its own brackets, even as "[]" when empty, so consecutive arrays in the buffer
// cannot run into each other.
template <typename T>
void append_json_array(std::string& buffer, std::span<const T> items) {
  buffer += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) buffer += ',';
    record::write_compact(buffer, items[i]);
  }
  buffer += ']';
}

}  // namespace

std::optional<std::pair<std::string, std::uint64_t>> view_fingerprint_of_page(const ViewContext& context,
                                                                              const PageViews& views) {
  // The whole entry is needed, not just the id: rows and columns are built relative to the page
  // that holds the view.
  auto holding = std::find_if(context.pages.begin(), context.pages.end(),
                              [&](const model::PageEntry& page) { return page.id == views.id; });
  if (holding == context.pages.end()) return std::nullopt;
  std::string buffer;
  buffer.reserve(128);
  append_json_array(buffer, context.properties);
  for (const auto& source : views.sources) {
    auto spec = render::parse_view_spec(source);
    auto rows = render::build_view_rows(spec, context.pages, context.properties, context.root, *holding);
    append_json_array<model::ViewRow>(buffer, rows);
    std::vector<model::PropertyDeclaration> columns;
    for (auto& column : render::view_properties(spec, context.pages, context.properties, context.root, *holding))
      columns.push_back({std::move(column.name), column.kind, std::move(column.options), column.declared});
    append_json_array<model::PropertyDeclaration>(buffer, columns);
  }
  Fnv64 hash;
  hash.add(buffer);
  return std::pair{views.id, hash.value()};
}

std::vector<std::pair<std::string, std::uint64_t>> view_fingerprints(std::span<const PageViews> entries,
                                                                     const ViewContext& context) {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  for (const auto& entry : entries) {
    // An entry without a page is dropped, so three entries with one unknown id give two pairs;
    // match results by id, not by index.
    if (auto fingerprint = view_fingerprint_of_page(context, entry)) out.push_back(std::move(*fingerprint));
  }
  return out;
}

}  // namespace zenip::book
