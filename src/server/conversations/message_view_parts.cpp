/*
 * Matches the part an anchor names inside a view block, such as `page:`, `group:` or `column:`,
 * with what the view holds, and rewrites it to the view's own spelling. `complete_view_part`
 * renders the rows, bundles everything in a `ViewPlace` and hands it to the function for the
 * prefix. Pages and columns are looked up in the block's data, groups in the rendered rows. A
 * match updates the anchor's part and excerpt, and the returned text becomes its view level.
 * Without a match an agent's message fails with a hint, while a human's part is kept as written.
 */
#include "server/conversations/message_view_parts.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/text.hpp"
#include "format/chars.hpp"
#include "render/slug.hpp"
#include "render/view_rows.hpp"

namespace zenip::server {

namespace {

// A value that is no object, a missing key and a member of another type all give none, so callers
// can read data of any shape without checking it first.
std::optional<std::string> view_text_of(const json::value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const auto* member = object.as_object().if_contains(key);
  if (!member || !member->is_string()) return std::nullopt;
  return std::string(member->as_string());
}

// The pointer leads into `object` and is valid only while that value lives unchanged.
const json::array* view_array_of(const json::value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto* member = object.as_object().if_contains(key);
  return member && member->is_array() ? &member->as_array() : nullptr;
}

// Repeated endings go too: "plan.md.md" and "plan" compare equal.
std::string without_md_ends(std::string_view path) {
  while (path.ends_with(".md")) path.remove_suffix(3);
  return std::string(path);
}

// Lower case without the leading characters that are no letters or digits: "✅ Done"
// is "done".
std::string loose_form(std::string_view value) {
  // Works on characters and not bytes, so a leading emoji is dropped whole. A value without
  // letters or digits comes out empty.
  std::u32string chars = format::decode_chars(value);
  std::size_t start = 0;
  while (start < chars.size() && !format::is_alphanumeric(chars[start])) ++start;
  return render::lower_case_text(format::encode_chars(std::u32string_view(chars).substr(start)));
}

std::string backticked(const std::vector<std::string>& items, std::string_view prefix) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += ", ";
    out += fmt::format("`{}{}`", prefix, item);
  }
  return out;
}

// Holds references and views only, apart from the layout and the flag, so it must stay within the
// call that built it. The anchor is the one member the part functions write to.
struct ViewPlace {
  model::AnchorBlock& anchor;
  const model::PageBlock& block;
  const json::value& data;
  const json::value& rows;
  std::string layout;
  bool agent;
  std::string_view document;
  std::string_view page;
};

// Returns the level, or none when the view keeps no level.
std::optional<std::string> page_part(ViewPlace& at, const std::string& value) {
  const std::string kind = at.layout == "list" ? "line" : at.layout == "board" ? "card" : "row";
  // Static, so that `rows` can refer to an empty list when the data has none.
  static const json::array no_rows;
  const json::array* list = view_array_of(at.data, "rows");
  const json::array& rows = list ? *list : no_rows;
  const json::value* found = nullptr;
  // Each kind of match goes over all rows before the next is tried, so an exact id in the last row
  // wins over a title in the first. Titles ignore ASCII case; paths ignore the ".md" ending.
  for (const auto& row : rows) {
    if (view_text_of(row, "id") == value) {
      found = &row;
      break;
    }
  }
  for (const auto& row : rows) {
    if (found) break;
    if (auto title = view_text_of(row, "title"); title && text::equals_ascii_caseless(*title, value)) found = &row;
  }
  for (const auto& row : rows) {
    if (found) break;
    if (auto path = view_text_of(row, "path"); path && without_md_ends(*path) == without_md_ends(value)) found = &row;
  }
  if (found) {
    const std::string title = view_text_of(*found, "title").value_or("");
    // The part is stored by id however the page was named: `page:roadmap` matching a row with id
    // "p7" and title "Roadmap" becomes `page:p7`, with "Roadmap" as excerpt.
    at.anchor.part = "page:" + view_text_of(*found, "id").value_or("");
    at.anchor.excerpt = title;
    return kind + " " + title;
  }
  if (at.agent) {
    throw Error(fmt::format("view block `{}` shows no page `{}`. `zenip view show {} {}` lists its pages", at.block.key,
                            value, at.document, at.page));
  }
  // For a human the part stays as it is, and an excerpt already on the anchor names the page in
  // preference to the raw value.
  return kind + " " + (at.anchor.excerpt ? *at.anchor.excerpt : value);
}

std::optional<std::string> group_part(ViewPlace& at, const std::string& value) {
  // Needed only to label the group of pages without a value, for example "No Status".
  const std::string property = view_text_of(at.rows, "group").value_or("Status");
  const json::array* groups = view_array_of(at.rows, "columns");
  // `columns` is preferred, and `groups` is read only when there is no such array.
  if (!groups) groups = view_array_of(at.rows, "groups");
  std::vector<std::string> values;
  if (groups) {
    for (const auto& group : *groups) {
      if (auto text = view_text_of(group, "value")) values.push_back(std::move(*text));
    }
  }
  const std::string kind = at.layout == "board" ? "column" : "group";
  // Points into `values`, which must not change from here on. Each pass keeps the first hit, and a
  // stricter pass wins over a looser one.
  const std::string* match = nullptr;
  for (const auto& v : values) {
    if (!match && v == value) match = &v;
  }
  for (const auto& v : values) {
    if (!match && text::equals_ascii_caseless(v, value)) match = &v;
  }
  // The last attempt ignores leading symbols on both sides, so "done" finds a group called "✅
  // Done".
  const std::string loose = loose_form(value);
  for (const auto& v : values) {
    if (!match && loose_form(v) == loose) match = &v;
  }
  if (match) {
    // An empty value is a real group: `group:` alone can match it, and the part stays `group:`
    // while the label says what it means.
    const std::string label = match->empty() ? "No " + property : *match;
    at.anchor.part = "group:" + *match;
    at.anchor.excerpt = label;
    return kind + " " + label;
  }
  if (at.agent && values.empty()) {
    throw Error(fmt::format("view block `{}` is a {} without groups, name a page with `page:<id>`", at.block.key,
                            at.layout));
  }
  if (at.agent) {
    throw Error(fmt::format("view block `{}` has no {} `{}`. It has: {}", at.block.key, kind, value,
                            backticked(values, "group:")));
  }
  return kind + " " + value;
}

std::optional<std::string> column_part(ViewPlace& at, const std::string& value) {
  // "Title" is a column whether or not the view's `show` list names it.
  std::vector<std::string> columns{"Title"};
  if (const auto* view = at.data.is_object() ? at.data.as_object().if_contains("view") : nullptr) {
    if (const json::array* show = view_array_of(*view, "show")) {
      for (const auto& item : *show) {
        if (item.is_string()) columns.emplace_back(item.as_string());
      }
    }
  }
  const std::string* match = nullptr;
  for (const auto& column : columns) {
    if (!match && text::equals_ascii_caseless(column, value)) match = &column;
  }
  // A matching name counts only in a table. In other layouts an agent gets the second error below,
  // and a human's part is kept unchanged.
  if (match && at.layout == "table") {
    at.anchor.part = "column:" + *match;
    at.anchor.excerpt = *match;
    return "column " + *match;
  }
  if (at.agent && at.layout == "table") {
    throw Error(fmt::format("the table `{}` has no column `{}`. It has: {}", at.block.key, value,
                            backticked(columns, "column:")));
  }
  if (at.agent) {
    throw Error(fmt::format(
        "view block `{}` is a {}, only a table has columns of properties; a column of a board is `group:<value>`",
        at.block.key, at.layout));
  }
  return "column " + value;
}

}  // namespace

void complete_view_part(model::AnchorBlock& anchor, const model::PageBlock& block, bool agent_author,
                        std::string_view document_id, std::string_view page) {
  // Anchors on anything but a view block with data are left untouched.
  if (!block.plugin || block.plugin->plugin != "view" || !block.plugin->data) return;
  const json::value& data = *block.plugin->data;
  // Kept in a local because `at` refers to it until the end of the function.
  const json::value rows = render::view_rows(block.key, data);
  ViewPlace at{anchor, block, data, rows, view_text_of(rows, "layout").value_or("table"), agent_author, document_id, page};
  // Without a part the anchor means the whole view, so only the layout is recorded.
  if (!anchor.part) {
    anchor.view = model::ViewLevel{at.layout, std::nullopt};
    return;
  }
  // A copy, because the part functions overwrite `anchor.part`.
  const std::string part = *anchor.part;
  // White space after the prefix is dropped, so `group: Done` reads as "Done".
  auto value_after = [&](std::size_t prefix) { return std::string(text::trim(std::string_view(part).substr(prefix))); };
  std::optional<std::string> level;
  if (part.size() >= 5 && part.starts_with("page:")) {
    level = page_part(at, value_after(5));
  } else if (part.size() >= 6 && part.starts_with("group:")) {
    level = group_part(at, value_after(6));
  } else if (part.size() >= 7 && part.starts_with("column:")) {
    level = column_part(at, value_after(7));
  } else if (agent_author) {
    throw Error(fmt::format(
        "a part of view block `{}` is `group:<value>` for a column or a group, `page:<id>` for a page, or "
        "`column:<property>` in a table",
        block.key));
  }
  // A human's part with an unknown prefix leaves no level, and `anchor.view` then keeps what it
  // held before.
  if (level) anchor.view = model::ViewLevel{at.layout, std::move(level)};
}

}  // namespace zenip::server
