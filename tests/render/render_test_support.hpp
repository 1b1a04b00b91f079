#pragma once
// What the render tests share: the book the fixture pages belong to, and the rendered
// page as JSON (the order of the page's parts as they are written).
#include <filesystem>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/record.hpp"
#include "format/format.hpp"
#include "render/block_pass.hpp"

namespace zenip::render {

// The fixture book "/book": pages spec/02-model, notes and index; "old" was archived.
inline LinkLookups test_lookups() {
  LinkLookups l;
  l.page_ids = {"spec/02-model", "notes", "index"};
  l.archived_ids = {"old"};
  return l;
}

inline bool test_is_diagram_extension(std::string_view ext) { return ext == "mmd" || ext == "mermaid" || ext == "svg"; }

// A page of that book shown by the document "d3".
inline PageSource test_source(std::string_view text, const std::string& relative, const LinkLookups& lookups) {
  PageSource s;
  s.text = text;
  s.file_path = std::filesystem::path("/book") / relative;
  s.root = "/book";
  s.document = "d3";
  s.lookups = &lookups;
  s.is_diagram_extension = test_is_diagram_extension;
  static const format::FormatRegistry formats = format::diagram_formats();
  s.formats = &formats;
  s.block_plugins = {{"view", {"view"}}};
  return s;
}

template <class T>
json::value record_json(const T& v) {
  return json::parse(record::to_compact(v));
}

inline json::value page_json(const RenderedPage& page) {
  json::object fm;
  const auto& f = page.front_matter;
  if (f.title) fm["title"] = *f.title;
  if (f.summary) fm["summary"] = *f.summary;
  if (f.order) fm["order"] = *f.order;
  if (f.parent) fm["parent"] = *f.parent;
  if (f.file) fm["file"] = *f.file;
  if (f.progress) fm["progress"] = *f.progress;
  json::array props;
  for (const auto& [name, value] : f.properties) {
    json::object p;
    p["name"] = name;
    if (const auto* s = std::get_if<std::string>(&value)) {
      p["value"] = *s;
    } else {
      json::array items;
      for (const auto& item : std::get<std::vector<std::string>>(value)) items.emplace_back(item);
      p["value"] = items;
    }
    props.push_back(p);
  }
  fm["properties"] = props;
  json::object out;
  out["front_matter"] = fm;
  if (page.first_heading) out["first_heading"] = *page.first_heading;
  json::array blocks, toc, checklists, diagnostics;
  for (const auto& b : page.blocks) blocks.push_back(record_json(b));
  for (const auto& t : page.toc) toc.push_back(record_json(t));
  for (const auto& c : page.checklists) checklists.push_back(record_json(c));
  for (const auto& d : page.diagnostics) diagnostics.push_back(record_json(d));
  out["blocks"] = blocks;
  out["toc"] = toc;
  out["checklists"] = checklists;
  out["tasks_done"] = page.tasks_done;
  out["tasks_total"] = page.tasks_total;
  out["diagnostics"] = diagnostics;
  // Left out when empty, as most fixture pages show neither.
  if (!page.diagrams.empty()) {
    json::array diagrams;
    for (const auto& d : page.diagrams) diagrams.push_back(record_json(d));
    out["diagrams"] = diagrams;
  }
  if (!page.shown_files.empty()) {
    json::array files;
    for (const auto& f : page.shown_files) files.emplace_back(f.generic_string());
    out["shown_files"] = files;
  }
  return out;
}

}  // namespace zenip::render
