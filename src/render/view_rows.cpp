/*
 * Selects, filters and sorts the pages of a view block, and separately sums up the data stored in
 * a rendered one. build_view_rows drives the first part: select_view_pages gives pointers into the
 * page list, view_condition_holds tests those pages against the filters, and the ones kept are
 * copied into rows for order_view_rows. Filters and sorting both rely on compare_view_values,
 * though a sort puts declared options in their declared order. view_rows drives the second part on
 * JSON alone: it settles the grouping property, spreads the stored rows over its values and shapes
 * them with view_page_entry.
 */
#include "render/view_rows.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/text.hpp"
#include "render/slug.hpp"
#include "render/view_reader.hpp"

namespace zenip::render {

namespace {

namespace stdfs = std::filesystem;
using model::PageEntry;
using model::PropertyEntry;
using model::ViewRow;

// The first property of that name (both trimmed, ASCII case ignored).
const PropertyEntry* find_view_property(std::span<const PropertyEntry> properties, std::string_view name) {
  std::string_view wanted = text::trim(name);
  for (const auto& property : properties) {
    // The first match decides even when its value is empty; a later property of the same name is
    // not looked at.
    if (text::equals_ascii_caseless(text::trim(property.name), wanted)) return &property;
  }
  return nullptr;
}

// The property's values, trimmed, empty ones dropped.
std::vector<std::string_view> view_values(std::span<const PropertyEntry> properties, std::string_view name) {
  // The views point into the properties' own strings, so the result must not outlive them. A
  // missing property and one that holds blanks alone both give an empty vector, which is what `=`
  // with an empty value tests for.
  std::vector<std::string_view> values;
  const PropertyEntry* property = find_view_property(properties, name);
  if (!property) return values;
  auto add = [&](const std::string& value) {
    std::string_view trimmed = text::trim(value);
    if (!trimmed.empty()) values.push_back(trimmed);
  };
  if (const auto* single = std::get_if<std::string>(&property->value)) {
    add(*single);
  } else {
    for (const auto& item : std::get<std::vector<std::string>>(property->value)) add(item);
  }
  return values;
}

// The text a page sorts by: a list's items joined with ", ", a single value trimmed;
// none when that is empty.
std::optional<std::string> view_sort_text(std::span<const PropertyEntry> properties, std::string_view name) {
  const PropertyEntry* property = find_view_property(properties, name);
  if (!property) return std::nullopt;
  std::string text;
  if (const auto* single = std::get_if<std::string>(&property->value)) {
    text = text::trim(*single);
  } else {
    const auto& items = std::get<std::vector<std::string>>(property->value);
    // Items go in untrimmed, and the joined text counts as one value in the sort: `a` and `b` sort
    // as `a, b`.
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) text += ", ";
      text += items[i];
    }
  }
  if (text.empty()) return std::nullopt;
  return text;
}

// A decimal floating-point number, as a standard float reader takes it ("+" allowed,
// "inf", "infinity" and "nan" in any case).
std::optional<double> read_view_float(std::string_view text) {
  // std::from_chars takes no plus sign. It is left in place before another sign, because stripping
  // `+-5` would let it pass as -5; a lone `+` stays too and fails.
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: `12px` stops after 12 and is no number. A value beyond the
  // range of a double, such as `1e400`, is none either, so compare_view_values treats both as
  // text.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A list, or a text that is no number, counts as no rank, and a sort by rank puts such rows after
// the ranked ones.
std::optional<double> page_rank(std::span<const PropertyEntry> properties) {
  const PropertyEntry* property = find_view_property(properties, "rank");
  if (!property) return std::nullopt;
  const auto* single = std::get_if<std::string>(&property->value);
  if (!single) return std::nullopt;
  return read_view_float(text::trim(*single));
}

bool same_lower(std::string_view a, std::string_view b) { return lower_case_text(a) == lower_case_text(b); }

bool any_value_equals(const std::vector<std::string_view>& values, std::string_view wanted) {
  return std::any_of(values.begin(), values.end(), [&](std::string_view v) { return same_lower(v, wanted); });
}

std::string row_path(const stdfs::path& path, const stdfs::path& root) {
  std::string text;
  if (path.is_absolute()) {
    auto relative = path.lexically_relative(root);
    // With the root /book, /book/guide/a.md becomes guide/a.md, while /other/b.md would begin with
    // `..` and keeps its full path. The first path element is compared as a whole, so a folder
    // named `..notes` still counts as inside. An empty result means that no relative path could be
    // formed.
    text = !relative.empty() && *relative.begin() != ".." ? relative.generic_string() : path.string();
  } else {
    text = path.string();
  }
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

ViewRow make_view_row(const PageEntry& page, const stdfs::path& root) {
  // The values follow the member order of ViewRow, so a change of order there has to be made here
  // too. The rank is parsed once at this point, and sorting uses the stored number.
  return {page.id, page.title, row_path(page.path, root), page.summary, page.properties, page.progress,
          page_rank(page.properties)};
}

// Titles that differ in case alone are equal here; the sorts are stable, so such rows keep the
// order in which they were selected.
std::weak_ordering compare_lower_titles(const ViewRow& a, const ViewRow& b) {
  return lower_case_text(a.title) <=> lower_case_text(b.title);
}

// The options of the catalogue's select or status property of that name.
const std::vector<std::string>* sort_options(std::span<const model::PropertyDeclaration> catalogue,
                                             std::string_view key) {
  for (const auto& entry : catalogue) {
    // The first entry of that name decides: if it is of another kind the answer is null, and no
    // later entry is tried.
    if (!text::equals_ascii_caseless(entry.name, key)) continue;
    if (entry.kind == model::PropertyKind::select || entry.kind == model::PropertyKind::status) return &entry.options;
    return nullptr;
  }
  return nullptr;
}

void order_view_rows(std::vector<ViewRow>& rows, const model::ViewSort& sort,
                     std::span<const model::PropertyDeclaration> catalogue) {
  if (rows.size() < 2) return;
  if (sort.key == "title") {
    std::stable_sort(rows.begin(), rows.end(), [&](const ViewRow& a, const ViewRow& b) {
      auto order = compare_lower_titles(a, b);
      // Descending swaps the test instead of reversing the finished list, so rows with equal
      // titles keep their incoming order both ways.
      return sort.descending ? order > 0 : order < 0;
    });
    return;
  }
  if (sort.key == "rank") {
    std::stable_sort(rows.begin(), rows.end(), [](const ViewRow& a, const ViewRow& b) {
      // Rows with a rank come first, the smaller rank before the larger, and titles settle ties.
      // sort.descending plays no part in this branch.
      if (a.rank.has_value() != b.rank.has_value()) return a.rank.has_value();
      if (a.rank && *a.rank != *b.rank) return *a.rank < *b.rank;
      return compare_lower_titles(a, b) < 0;
    });
    return;
  }
  const auto* options = sort_options(catalogue, sort.key);
  auto position = [&](const std::string& text) -> std::optional<std::size_t> {
    if (!options) return std::nullopt;
    // The match is exact, case included, and covers the whole sort text, so a list joined to `a,
    // b` has no place unless an option is spelled that way.
    auto found = std::find(options->begin(), options->end(), text);
    if (found == options->end()) return std::nullopt;
    return static_cast<std::size_t>(found - options->begin());
  };
  // Sort texts are looked up once per row, not once per comparison.
  std::vector<std::pair<std::optional<std::string>, ViewRow>> keyed;
  keyed.reserve(rows.size());
  for (auto& row : rows) {
    // The text has to be taken before the row is moved away; it is an owned string, so the move
    // does not affect it.
    auto text = view_sort_text(row.properties, sort.key);
    keyed.emplace_back(std::move(text), std::move(row));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    const auto& [text_a, row_a] = a;
    const auto& [text_b, row_b] = b;
    if (!text_a && !text_b) return compare_lower_titles(row_a, row_b) < 0;
    // This is settled before the direction is applied, so rows without a sort text come last in
    // both directions.
    if (!text_a || !text_b) return text_a.has_value();
    auto place_a = position(*text_a);
    auto place_b = position(*text_b);
    std::weak_ordering order = place_a && place_b ? (*place_a <=> *place_b) : compare_view_values(*text_a, *text_b);
    // Turns this one result round; the title comparison that settles ties below stays ascending.
    if (sort.descending) order = 0 <=> order;
    if (order != 0) return order < 0;
    return compare_lower_titles(row_a, row_b) < 0;
  });
  // Moving the elements out left the length of rows unchanged, so they can be assigned back by
  // index.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].second);
}

// ---- The summary of stored view data -------------------------------------------------

const json::value* member_of(const json::value& value, std::string_view key) {
  // A null pointer means that the value is no object or lacks the key. A key stored with null
  // gives a pointer to a null value, which callers have to test for themselves.
  const auto* object = value.if_object();
  if (!object) return nullptr;
  return object->if_contains(key);
}

const boost::json::string* text_member(const json::value& value, std::string_view key) {
  const json::value* member = member_of(value, key);
  return member ? member->if_string() : nullptr;
}

const json::array& array_member(const json::value& value, std::string_view key) {
  // The function returns a reference, so the empty array has to outlive the call. Callers can loop
  // over the result without a check.
  static const json::array none;
  const json::value* member = member_of(value, key);
  return member && member->is_array() ? member->get_array() : none;
}

// The entry of the stored property list with that name (ASCII case ignored).
const json::value* stored_property(const json::array& properties, std::string_view name) {
  for (const auto& entry : properties) {
    const auto* entry_name = text_member(entry, "name");
    if (entry_name && text::equals_ascii_caseless(*entry_name, name)) return &entry;
  }
  return nullptr;
}

// A `group` that names a property of another kind is ignored. A list then falls back to flat
// pages, but a board needs columns, so it takes the first status property that has a name and,
// failing that, the name `Status`. Other layouts are not grouped, even when the view names a
// group.
std::optional<std::string> grouping_property(const json::value& view, const json::array& properties,
                                             std::string_view layout) {
  std::optional<std::string> candidate;
  if (const auto* group = text_member(view, "group")) {
    if (const auto* entry = stored_property(properties, *group)) {
      const auto* kind = text_member(*entry, "kind");
      if (kind && (*kind == "status" || *kind == "select")) candidate = std::string(*group);
    }
  }
  if (layout == "list") return candidate;
  if (layout != "board") return std::nullopt;
  if (candidate) return candidate;
  for (const auto& entry : properties) {
    const auto* kind = text_member(entry, "kind");
    const auto* name = text_member(entry, "name");
    if (kind && *kind == "status" && name) return std::string(*name);
  }
  return "Status";
}

// A row's value for the grouping property: a text as it stands, a list's first item
// when that is a text, else the empty value.
std::string group_value_of(const json::value& row, std::string_view group) {
  for (const auto& item : array_member(row, "properties")) {
    const auto* name = text_member(item, "name");
    if (!name || !text::equals_ascii_caseless(*name, group)) continue;
    const json::value* value = member_of(item, "value");
    if (!value) return {};
    // The text is neither trimmed nor lower-cased, and view_rows matches it exactly, so `Done` and
    // `done` form two groups.
    if (const auto* text = value->if_string()) return std::string(*text);
    if (const auto* list = value->if_array(); list && !list->empty() && list->front().is_string()) {
      return std::string(list->front().get_string());
    }
    return {};
  }
  return {};
}

}  // namespace

std::vector<const model::PageEntry*> select_view_pages(const model::ViewSpec& spec,
                                                       const model::PageList& pages, const stdfs::path& root,
                                                       const model::PageEntry& holding) {
  // The pointers lead into `pages`, which has to stay alive and unchanged while the result is in
  // use.
  std::vector<const PageEntry*> selected;
  if (std::holds_alternative<model::ViewFromChildren>(spec.from)) {
    for (const auto& page : pages) {
      // Takes direct children; a child's own children have another parent and stay out.
      if (page.parent == holding.id) selected.push_back(&page);
    }
  } else if (const auto* folder = std::get_if<model::ViewFromFolder>(&spec.from)) {
    // The slash keeps `docs` from taking `docs-old/a`, and it also leaves out a page whose id is
    // just `docs`.
    const std::string prefix = folder->path + "/";
    for (const auto& page : pages) {
      if (page.id.starts_with(prefix) && page.id != holding.id) selected.push_back(&page);
    }
  } else if (std::holds_alternative<model::ViewFromBook>(spec.from)) {
    for (const auto& page : pages) {
      if (page.id != holding.id) selected.push_back(&page);
    }
  } else {
    const stdfs::path holding_file = holding.path.is_absolute() ? holding.path : root / holding.path;
    for (const auto& entry : std::get<model::ViewFromPages>(spec.from).pages) {
      const std::string id = resolve_view_page(entry, root, holding_file);
      auto found = std::find_if(pages.begin(), pages.end(), [&](const PageEntry& page) { return page.id == id; });
      // An entry that matches no page is dropped silently. The result follows the order of the
      // entries, a page listed twice appears twice, and the holding page may list itself.
      if (found != pages.end()) selected.push_back(&*found);
    }
  }
  return selected;
}

bool view_condition_holds(const model::ViewFilter& condition, std::span<const model::PropertyEntry> properties) {
  const auto values = view_values(properties, condition.property);
  const std::string_view wanted = text::trim(condition.value);
  const std::string_view op = condition.op;
  if (op == "=") return wanted.empty() ? values.empty() : any_value_equals(values, wanted);
  // No value may equal the wanted one: a page tagged `new` and `old` fails `tags != old`, while a
  // page without tags passes.
  if (op == "!=") return wanted.empty() ? !values.empty() : !any_value_equals(values, wanted);
  if (op == "has") return any_value_equals(values, wanted);
  if (op == "!has") return !any_value_equals(values, wanted);
  if (op == "in") {
    // An empty list holds for no page, and a blank item in it matches nothing because view_values
    // drops blanks.
    return std::any_of(condition.values.begin(), condition.values.end(),
                       [&](const std::string& listed) { return any_value_equals(values, text::trim(listed)); });
  }
  if (op == "<" || op == ">") {
    const auto goal = op == "<" ? std::weak_ordering::less : std::weak_ordering::greater;
    // One fitting value is enough; a page without values fails both `<` and `>`.
    return std::any_of(values.begin(), values.end(),
                       [&](std::string_view v) { return compare_view_values(v, wanted) == goal; });
  }
  if (op == "~") {
    const std::string needle = lower_case_text(wanted);
    return std::any_of(values.begin(), values.end(),
                       [&](std::string_view v) { return lower_case_text(v).find(needle) != std::string::npos; });
  }
  // A condition with an operator not handled above keeps the page.
  return true;
}

std::weak_ordering compare_view_values(std::string_view a, std::string_view b) {
  a = text::trim(a);
  b = text::trim(b);
  auto number_a = read_view_float(a);
  auto number_b = read_view_float(b);
  // `10` is greater than `9` as a number, but against `9a` both are compared as text, and `10`
  // comes first because `1` is below `9`.
  if (number_a && number_b) {
    if (std::isnan(*number_a) || std::isnan(*number_b) || *number_a == *number_b) return std::weak_ordering::equivalent;
    return *number_a < *number_b ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  const std::string lower_a = lower_case_text(a);
  const std::string lower_b = lower_case_text(b);
  return lower_a <=> lower_b;
}

std::vector<model::ViewRow> build_view_rows(const model::ViewSpec& spec, const model::PageList& pages,
                                            std::span<const model::PropertyDeclaration> catalogue,
                                            const stdfs::path& root, const model::PageEntry& holding) {
  std::vector<ViewRow> rows;
  for (const PageEntry* page : select_view_pages(spec, pages, root, holding)) {
    // Conditions are joined by "and", and a spec without conditions keeps every selected page.
    // Testing before make_view_row avoids copying pages that are dropped. spec.limit is not
    // applied here, so the result can be longer than the limit.
    bool kept = std::all_of(spec.filter.begin(), spec.filter.end(),
                            [&](const model::ViewFilter& condition) { return view_condition_holds(condition, page->properties); });
    if (kept) rows.push_back(make_view_row(*page, root));
  }
  order_view_rows(rows, spec.sort, catalogue);
  return rows;
}

json::value view_rows(std::string_view block_key, const json::value& data) {
  // Without a `view` member the lookups below run on this null value and find nothing, which gives
  // an ungrouped table.
  static const json::value no_view;
  const json::value* view_member = member_of(data, "view");
  const json::value& view = view_member ? *view_member : no_view;
  const json::array& properties = array_member(data, "properties");
  const json::array& rows = array_member(data, "rows");

  const auto* layout_text = text_member(view, "layout");
  const std::string layout = layout_text ? std::string(*layout_text) : "table";
  json::object answer;
  answer["block"] = block_key;
  answer["layout"] = layout;
  const json::value* from = member_of(view, "from");
  // `from` and `sort` are in the answer even when they are null, while `limit` appears when it has
  // a value.
  answer["from"] = from ? *from : json::value();
  const json::value* sort = member_of(view, "sort");
  answer["sort"] = sort ? *sort : json::value();
  if (const json::value* limit = member_of(view, "limit"); limit && !limit->is_null()) answer["limit"] = *limit;

  auto group = grouping_property(view, properties, layout);
  if (!group) {
    json::array pages;
    for (const auto& row : rows) pages.push_back(view_page_entry(row));
    answer["pages"] = std::move(pages);
    return answer;
  }
  // The empty value first, then the declared options, then the values the rows bring.
  std::vector<std::string> values{""};
  if (const auto* entry = stored_property(properties, *group)) {
    for (const auto& option : array_member(*entry, "options")) {
      if (option.is_string()) values.emplace_back(option.get_string());
    }
  }
  // Runs parallel to rows, index by index, so the loop over the groups does not search the
  // properties again.
  std::vector<std::string> row_values;
  for (const auto& row : rows) {
    row_values.push_back(group_value_of(row, *group));
    if (std::find(values.begin(), values.end(), row_values.back()) == values.end()) values.push_back(row_values.back());
  }
  json::array groups;
  for (std::size_t v = 0; v < values.size(); ++v) {
    json::array pages;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (row_values[r] == values[v]) pages.push_back(view_page_entry(rows[r]));
    }
    // Only the empty value's group goes when nothing lands in it.
    if (v == 0 && pages.empty()) continue;
    groups.push_back(json::object{{"value", values[v]}, {"pages", std::move(pages)}});
  }
  answer["group"] = *group;
  // grouping_property gives a name for boards and lists alone, so whatever is no board here is a
  // list.
  answer[layout == "board" ? "columns" : "groups"] = std::move(groups);
  return answer;
}

json::object view_page_entry(const json::value& row) {
  json::object entry;
  for (std::string_view key : {"id", "title", "path"}) {
    const json::value* member = member_of(row, key);
    // These three keys are present in each entry, with null for what the row lacks.
    entry[key] = member ? *member : json::value();
  }
  json::object properties;
  for (const auto& item : array_member(row, "properties")) {
    const auto* name = text_member(item, "name");
    if (!name) continue;
    const json::value* value = member_of(item, "value");
    // Assigning by key means that a name stored twice ends up with its last value.
    properties[*name] = value ? *value : json::value();
  }
  entry["properties"] = std::move(properties);
  for (std::string_view key : {"progress", "rank"}) {
    // Unlike the keys above, these two are left out when missing or null.
    if (const json::value* member = member_of(row, key); member && !member->is_null()) entry[key] = *member;
  }
  return entry;
}

}  // namespace zenip::render
