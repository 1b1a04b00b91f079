#include "server/watches/watch_snapshot.hpp"

#include "server/documents/page_rendering.hpp"
#include "server/watches/watch_targets.hpp"

namespace zenip::server {
namespace {

std::filesystem::path shown_page_file(const model::PageEntry& page) { return page.file ? *page.file : page.path; }

std::optional<WatchedDiagram> diagram_of_file(const format::FormatRegistry& formats, const std::filesystem::path& path,
                                              const std::string& format_id) {
  auto text = read_utf8_file(path);
  if (!text) return std::nullopt;
  const format::DiagramFormat* format = format_id.empty() ? nullptr : format::format_by_id(formats, format_id);
  if (format == nullptr) format = &format::pick_format(formats, path, *text);
  WatchedDiagram diagram{path, std::move(*text), {}};
  diagram.outline = format->prepare(diagram.text);
  return diagram;
}

std::optional<WatchedDiagram> diagram_in_page(PageRenders& pages, const std::string& page_key,
                                              const std::string& name) {
  const model::PageView* view = pages.page(page_key);
  if (view == nullptr) return std::nullopt;
  for (const auto& d : view->diagrams) {
    const bool named = d.id == name || (d.path && (d.path->string() == name || d.path->filename().string() == name));
    if (!named) continue;
    std::filesystem::path file = d.path ? *d.path : shown_page_file(view->entry);
    return WatchedDiagram{std::move(file), d.source, d.outline};
  }
  return std::nullopt;
}

WatchSnapshot page_target_snapshot(PageRenders& pages, const model::Watch& watch) {
  const model::PageView* view = pages.page(*watch.page);
  if (view == nullptr) return {};
  if (watch.block) {
    for (const auto& block : view->blocks) {
      if (block.key == *watch.block) return {true, block_snapshot(view->source, block.start_line, block.end_line)};
    }
    return {};
  }
  if (watch.property) {
    for (const auto& property : view->entry.properties) {
      if (property.name == *watch.property) return {true, property_snapshot(property.value)};
    }
    return {true, std::nullopt};
  }
  return {true, view->source};
}

}  // namespace

const model::PageView* PageRenders::page(const std::string& key) {
  auto found = pages_.find(key);
  if (found == pages_.end()) {
    found = pages_.emplace(key, render_page_by_key(book_, key, document_id_, tools_)).first;
  }
  return found->second ? &*found->second : nullptr;
}

std::optional<WatchedDiagram> resolve_watched_diagram(const model::Document& document, PageRenders* pages,
                                                      const format::FormatRegistry& formats,
                                                      const model::Watch& watch) {
  if (document.format != "book") return diagram_of_file(formats, document.path, document.format);
  if (pages == nullptr || !watch.diagram) return std::nullopt;
  if (watch.page) return diagram_in_page(*pages, *watch.page, *watch.diagram);
  auto file = watch_diagram_file(pages->book(), *watch.diagram);
  if (!file) return std::nullopt;
  return diagram_of_file(formats, *file, "");
}

WatchSnapshot watch_snapshot(const model::Document& document, PageRenders* pages,
                             const format::FormatRegistry& formats, const model::Watch& watch) {
  if (watch.node) {
    auto diagram = resolve_watched_diagram(document, pages, formats, watch);
    if (!diagram) return {};
    auto content = node_snapshot(diagram->outline, diagram->text, *watch.node);
    if (!content) return {};
    return {true, std::move(content)};
  }
  if (document.format != "book" || pages == nullptr || !watch.page) return {};
  return page_target_snapshot(*pages, watch);
}

std::optional<std::filesystem::path> watch_target_file(const model::Document& document, PageRenders* pages,
                                                       const format::FormatRegistry& formats,
                                                       const model::Watch& watch) {
  if (watch.node) {
    auto diagram = resolve_watched_diagram(document, pages, formats, watch);
    if (!diagram) return std::nullopt;
    return diagram->path;
  }
  if (document.format != "book" || pages == nullptr || !watch.page) return std::nullopt;
  const model::PageView* view = pages->page(*watch.page);
  if (view == nullptr) return std::nullopt;
  return shown_page_file(view->entry);
}

}  // namespace zenip::server
