/*
 * Parses a view block's source into a spec, checks that spec against the property catalogue and
 * the book's pages, and stores it with its rows and properties as the block's data. The checks
 * change nothing in the spec but its diagnostics, and a problem they find does not stop the rows
 * from being built. Catalogue names are matched without regard to ASCII case, page ids exactly.
 */
#include "render/view_block.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/record.hpp"
#include "core/text.hpp"
#include "render/view_rows.hpp"
#include "render/view_reader.hpp"

namespace zenip::render {

namespace {

namespace stdfs = std::filesystem;
using model::PropertyDeclaration;
using model::Severity;
using model::ViewSpec;

// The result points into the caller's catalogue and lives no longer than it. Of several entries
// with the same name the first wins.
const PropertyDeclaration* catalogue_entry(std::span<const PropertyDeclaration> catalogue, std::string_view name) {
  for (const auto& entry : catalogue) {
    if (text::equals_ascii_caseless(entry.name, name)) return &entry;
  }
  return nullptr;
}

// The property names a view refers to: its group, the shown ones (but progress), the
// conditions' and the sort key (but "rank" and "title").
std::vector<std::string_view> named_properties(const ViewSpec& spec) {
  // The names are views into the spec's own strings, so those strings must stay unchanged while
  // the list is in use. A name used in several places appears several times.
  std::vector<std::string_view> names;
  if (spec.group) names.push_back(*spec.group);
  for (const auto& shown : spec.show) {
    if (!text::equals_ascii_caseless(shown, "progress")) names.push_back(shown);
  }
  for (const auto& condition : spec.filter) names.push_back(condition.property);
  if (spec.sort.key != "rank" && spec.sort.key != "title") names.push_back(spec.sort.key);
  return names;
}

// Warns once for each name, however often the view uses it: "Due" in the show list and "due" in a
// condition give one warning, spelled "Due", because shown names are gathered before conditions.
void warn_unknown_properties(ViewSpec& spec, std::span<const PropertyDeclaration> catalogue) {
  std::vector<std::string_view> unknown;
  for (std::string_view name : named_properties(spec)) {
    // "rank" passes wherever it is used, also as a group, a shown name or a condition, without
    // needing a catalogue entry.
    if (text::equals_ascii_caseless(name, "rank") || catalogue_entry(catalogue, name)) continue;
    auto seen = std::find_if(unknown.begin(), unknown.end(), [&](std::string_view u) { return text::equals_ascii_caseless(u, name); });
    if (seen != unknown.end()) continue;
    unknown.push_back(name);
  }
  // Adding diagnostics here leaves the strings behind `unknown` untouched, so its views stay valid
  // through the loop.
  for (std::string_view name : unknown) {
    spec.diagnostics.push_back(
        {Severity::warning, fmt::format("no page has the property `{}` and zenip.toml does not declare it", name), {}});
  }
}

// Concerns boards alone; other layouts may group by a property of any kind without a warning.
void warn_board_group(ViewSpec& spec, std::span<const PropertyDeclaration> catalogue) {
  if (!spec.group || spec.layout != model::ViewLayout::board) return;
  const auto* entry = catalogue_entry(catalogue, *spec.group);
  // A group missing from the catalogue has no kind to judge, and `warn_unknown_properties` deals
  // with unknown names.
  if (!entry || entry->kind == model::PropertyKind::select || entry->kind == model::PropertyKind::status) return;
  spec.diagnostics.push_back(
      {Severity::warning, fmt::format("a board makes columns of a status or a select, `{}` is neither", *spec.group), {}});
}

// Reports a source that leads to no page as an error, not a warning. A `from` that is neither a
// folder nor a list of pages passes without a check.
void check_view_source(ViewSpec& spec, const model::PageList& pages, const stdfs::path& root,
                       const model::PageEntry& holding) {
  auto has_page = [&](auto&& test) { return std::any_of(pages.begin(), pages.end(), test); };
  if (const auto* folder = std::get_if<model::ViewFromFolder>(&spec.from)) {
    // The slash keeps sibling folders apart: "notes/" matches the id "notes/a" but not
    // "notes-old/a". Pages deeper in the folder match too.
    const std::string prefix = folder->path + "/";
    if (!has_page([&](const model::PageEntry& page) { return page.id.starts_with(prefix); })) {
      spec.diagnostics.push_back(
          {Severity::error, fmt::format("`from: folder {}` holds no pages of the book", folder->path), {}});
    }
  } else if (const auto* listed = std::get_if<model::ViewFromPages>(&spec.from)) {
    // A relative page path is taken under the book's root before entries are resolved against the
    // holding file.
    const stdfs::path holding_file = holding.path.is_absolute() ? holding.path : root / holding.path;
    for (const auto& entry : listed->pages) {
      // Entries are resolved to an id first, since that is what pages are compared by. The message
      // quotes the entry as listed, and each entry without a page gets its own error.
      const std::string id = resolve_view_page(entry, root, holding_file);
      if (!has_page([&](const model::PageEntry& page) { return page.id == id; })) {
        spec.diagnostics.push_back({Severity::error, fmt::format("`from` names {}, the book has no such page", entry), {}});
      }
    }
  }
}

// Whether the view's show list, group, sort key or a condition names the property.
bool view_names_property(const ViewSpec& spec, std::string_view name) {
  auto same = [&](std::string_view other) { return text::equals_ascii_caseless(other, name); };
  return std::any_of(spec.show.begin(), spec.show.end(), same) || (spec.group && same(*spec.group)) ||
         same(spec.sort.key) ||
         std::any_of(spec.filter.begin(), spec.filter.end(),
                     [&](const model::ViewFilter& condition) { return same(condition.property); });
}

model::ViewProperty view_property_of(const PropertyDeclaration& entry) {
  return {entry.name, entry.kind, entry.options, entry.declared};
}

}  // namespace

// Declared properties go straight into the result during the walk, while undeclared ones wait in
// `kept` until their counts can be sorted. That is what puts every declared property first.
std::vector<model::ViewProperty> view_properties(const model::ViewSpec& spec, const model::PageList& pages,
                                                 std::span<const model::PropertyDeclaration> catalogue,
                                                 const stdfs::path& root, const model::PageEntry& holding) {
  // Use is counted over the pages this view selects, not over the whole book.
  const auto selected = select_view_pages(spec, pages, root, holding);
  std::vector<model::ViewProperty> properties;
  std::vector<std::pair<std::size_t, const PropertyDeclaration*>> kept;
  for (const auto& entry : catalogue) {
    if (entry.declared) {
      properties.push_back(view_property_of(entry));
      continue;
    }
    // Counts pages, not occurrences: a page carrying the property twice adds one. Names from pages
    // are trimmed before the comparison.
    std::size_t count = std::count_if(selected.begin(), selected.end(), [&](const model::PageEntry* page) {
      return std::any_of(page->properties.begin(), page->properties.end(), [&](const model::PropertyEntry& property) {
        return text::equals_ascii_caseless(text::trim(property.name), entry.name);
      });
    });
    // A property that no selected page carries is still offered when the view names it, with a
    // count of 0 and so behind the used ones.
    if (count > 0 || view_names_property(spec, entry.name)) kept.emplace_back(count, &entry);
  }
  // Stable, so equal counts keep catalogue order: owner 2, due 5, area 2 come out as due, owner,
  // area.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [count, entry] : kept) properties.push_back(view_property_of(*entry));
  return properties;
}

void render_view_block(model::PluginRender& block, const model::PageList& pages,
                       std::span<const model::PropertyDeclaration> catalogue, const stdfs::path& root,
                       const model::PageEntry& holding) {
  ViewSpec spec = parse_view_spec(block.source);
  warn_unknown_properties(spec, catalogue);
  warn_board_group(spec, catalogue);
  check_view_source(spec, pages, root, holding);
  auto rows = build_view_rows(spec, pages, catalogue, root, holding);
  // Taken after the three checks, which write to the spec's list; taken earlier, it would miss
  // their messages. It is a copy because the spec is still needed below.
  block.diagnostics = spec.diagnostics;

  // Must be computed before the next statement moves the spec away. Inside the braces there it
  // would run after that move, since a braced list is evaluated from left to right.
  auto properties = view_properties(spec, pages, catalogue, root, holding);
  block.data = record::to_value(model::ViewData{std::move(spec), std::move(rows), std::move(properties)});
}

}  // namespace zenip::render
