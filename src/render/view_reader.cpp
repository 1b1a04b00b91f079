/*
 * Turns the source of a view block into a ViewSpec and holds the text helpers its conditions need.
 * parse_view_spec has the YAML parsed into a tree and passes the root map's entries, in source
 * order, to read_view_entry, which picks a reader by key. The readers share one ViewSpec: they
 * write their field and append what they cannot use to its diagnostics, so a bad key does not stop
 * the ones after it. Filter strings go further, split at ` and ` and then at their first operator.
 * resolve_view_page is called later, when pages are selected, because `from` entries are stored as
 * written.
 */
#include "render/view_reader.hpp"

#include <array>
#include <charconv>

#include <fmt/format.h>

#include "markdown/front_matter.hpp"
#include "core/text.hpp"
#include "questions/yaml.hpp"
#include "render/page_paths.hpp"
#include "render/slug.hpp"

namespace zenip::render {

namespace {

using model::Diagnostic;
using model::Severity;
using model::ViewSpec;
using questions::YamlNode;

// These names serve the message for an unknown key; the reader is chosen by the if chain in
// read_view_entry. A new key has to go into both, and the array length has to follow.
constexpr std::array<std::string_view, 14> view_keys{"from",     "layout", "group", "show",      "filter",
                                                     "sort",     "done",   "template", "empty", "card",
                                                     "hide_done", "wrap",  "widths", "limit"};

// The conditions' operators, in the order they are searched.
constexpr std::array<std::string_view, 8> view_operators{"!has", "has", "!=", "=", "~", "<", ">", "in"};

void add_view_diagnostic(ViewSpec& spec, Severity severity, std::string message, std::uint32_t line) {
  spec.diagnostics.push_back({severity, std::move(message), line});
}

// A single value trimmed; the empty text for a list, a map or no value.
std::string_view value_text(const YamlNode& node) {
  // The view points into the node's own text, so it lasts as long as the parsed document; what
  // goes into the spec is copied into a std::string.
  if (const auto* scalar = node.scalar()) return text::trim(*scalar);
  return {};
}

// An unsigned 32-bit decimal number with an optional "+" in front.
std::optional<std::uint32_t> read_view_number(std::string_view text) {
  // std::from_chars takes no plus sign, so one is removed here; a second one, as in `++5`, fails
  // the digit check.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number that does not fit is refused, not cut: 4294967295 is read, 4294967296 gives no value.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Both ends are stripped because select_view_pages adds one `/` itself to form the prefix it
// matches page ids against.
std::string strip_slashes(std::string_view text) {
  while (text.starts_with('/')) text.remove_prefix(1);
  while (text.ends_with('/')) text.remove_suffix(1);
  return std::string(text);
}

// "folder", at least one white-space character, then the path.
std::optional<std::string> folder_source_path(std::string_view text) {
  // `folder` alone has no path and is refused, and so is `folders x`, whose seventh character is
  // no white space. `folder /docs/api/` gives `docs/api`.
  if (!text.starts_with("folder") || text.size() == 6) return std::nullopt;
  char32_t next = 0;
  text::utf8_char(text.substr(6), next);
  if (!render::is_white_space(next)) return std::nullopt;
  return strip_slashes(text::trim(text.substr(6)));
}

void read_from(ViewSpec& spec, const YamlNode& node, std::uint32_t line) {
  // The list has to be tested first: value_text gives the empty text for a list, which would then
  // read as `children`. Entries are stored without checking that such pages exist.
  if (node.list()) {
    spec.from = model::ViewFromPages{questions::yaml_string_list(node)};
    return;
  }
  std::string_view text = value_text(node);
  if (text.empty() || text == "children") {
    spec.from = model::ViewFromChildren{};
  } else if (text == "book") {
    spec.from = model::ViewFromBook{};
  } else if (auto path = folder_source_path(text)) {
    spec.from = model::ViewFromFolder{std::move(*path)};
  } else {
    add_view_diagnostic(spec, Severity::error,
                        fmt::format("`from: {}` is no source, it is children, folder <path>, book or a list of pages", text),
                        line);
    spec.from = model::ViewFromChildren{};
  }
}

void read_layout(ViewSpec& spec, std::string_view text, std::uint32_t line) {
  if (text == "board") {
    spec.layout = model::ViewLayout::board;
  } else if (text == "list") {
    spec.layout = model::ViewLayout::list;
  } else if (text == "table") {
    spec.layout = model::ViewLayout::table;
  } else {
    // spec.layout is not touched, so the value it had stays. An empty `layout:` ends here too.
    add_view_diagnostic(spec, Severity::error, fmt::format("`layout: {}` is no layout, it is board, list or table", text),
                        line);
  }
}

void read_sort(ViewSpec& spec, std::string_view text) {
  if (text.empty()) return;
  // `-due` sorts by `due`, descending. A lone `-` names no key and leaves the sort as it was.
  if (text.starts_with('-')) {
    std::string_view key = text::trim(text.substr(1));
    if (!key.empty()) spec.sort = {std::string(key), true};
    return;
  }
  spec.sort = {std::string(text), false};
}

void read_card(ViewSpec& spec, const YamlNode& node, std::uint32_t line) {
  spec.card = questions::yaml_string_list(node);
  for (const auto& item : spec.card) {
    // An unknown item earns a warning but stays in spec.card, so code that reads the list has to
    // expect other names.
    if (item != "progress" && item != "threads" && item != "agent") {
      add_view_diagnostic(spec, Severity::warning, fmt::format("a card shows progress, threads and agent, not `{}`", item),
                          line);
    }
  }
}

void read_widths(ViewSpec& spec, const YamlNode& node, std::uint32_t line) {
  const auto* map = node.map();
  if (!map) {
    // `widths:` with nothing below it passes silently; a single value or a list gets the warning.
    if (!node.is_empty()) {
      add_view_diagnostic(spec, Severity::warning, "`widths` names a property and its width on each line below it", line);
    }
    return;
  }
  for (const auto& entry : *map) {
    if (entry.value.is_empty()) continue;
    const auto* scalar = entry.value.scalar();
    // A list or a map given as a width has no number and is warned about just like `wide`. Zero
    // passes here, unlike in read_limit.
    auto width = scalar ? read_view_number(text::trim(*scalar)) : std::nullopt;
    if (!width) {
      add_view_diagnostic(spec, Severity::warning, fmt::format("the width of `{}` is a number of pixels", entry.key),
                          static_cast<std::uint32_t>(entry.line + 1));
      continue;
    }
    // When a name comes twice, the later width replaces the earlier one.
    spec.widths.insert_or_assign(std::string(text::trim(entry.key)), *width);
  }
}

void read_limit(ViewSpec& spec, std::string_view text, std::uint32_t line) {
  if (text.empty() || text == "none" || text == "unlimited") {
    spec.limit.reset();
    return;
  }
  auto limit = read_view_number(text);
  // Zero is refused together with text that is no number, and the limit the spec had stays.
  if (!limit || *limit == 0) {
    add_view_diagnostic(spec, Severity::warning, fmt::format("`limit: {}` is a number of cards from 1, or none", text),
                        line);
    return;
  }
  spec.limit = *limit;
}

// One clause "<property> <op> <value>" into a condition, or an error for the clause.
void read_view_clause(ViewSpec& spec, std::string_view clause, std::uint32_t line) {
  auto found = find_first_operator(clause);
  if (!found) {
    add_view_diagnostic(
        spec, Severity::error,
        fmt::format("`{}` is no condition, write it `<property> <op> <value>` with = != in has !has ~ < >", clause), line);
    return;
  }
  auto [op, at] = *found;
  std::string_view property = text::trim(clause.substr(0, at));
  // The 2 counts the spaces around the operator, since `at` is the place of the leading one. In
  // `hours < 5` it is 5, so the value starts at 5 + 1 + 2 = 8.
  std::string_view value = text::trim(clause.substr(at + op.size() + 2));
  if (property.empty()) {
    add_view_diagnostic(spec, Severity::error, fmt::format("`{}` names no property", clause), line);
    return;
  }
  // The operator decides which of the last two members is filled: `in` fills values, the others
  // fill value, and view_condition_holds reads the same one.
  model::ViewFilter filter{std::string(property), std::string(op), {}, {}};
  if (op == "in") {
    if (!value.starts_with('[')) {
      add_view_diagnostic(spec, Severity::error, fmt::format("`{}`: `in` takes a list, `in [a, b]`", clause), line);
      return;
    }
    filter.values = markdown::parse_flow_list(value);
  } else {
    filter.value = markdown::parse_yaml_scalar(value);
    // With `=` and `!=` an empty value asks whether the property is unset or set; the other
    // operators need something to compare with.
    if (filter.value.empty() && op != "=" && op != "!=") {
      add_view_diagnostic(spec, Severity::error, fmt::format("`{}` compares with nothing", clause), line);
      return;
    }
  }
  spec.filter.push_back(std::move(filter));
}

void read_filter(ViewSpec& spec, const YamlNode& node, std::uint32_t line) {
  // The strings are owned here because the clauses cut from them below are views.
  std::vector<std::string> strings;
  if (node.list()) {
    strings = questions::yaml_string_list(node);
  } else {
    strings.emplace_back(value_text(node));
  }
  for (const auto& string : strings) {
    std::string_view rest = text::trim(string);
    if (rest.empty()) continue;
    for (;;) {
      // In `a = 1 and b = 2` the separator is at 5, so the clause is `a = 1` and the rest starts
      // at 5 + 5 = 10 with `b = 2`. A value that itself contains ` and ` has to be quoted. A
      // clause that fails is dropped with a diagnostic while the others still count.
      auto separator = find_outside_quotes(rest, " and ");
      if (!separator) {
        read_view_clause(spec, rest, line);
        break;
      }
      read_view_clause(spec, text::trim(rest.substr(0, *separator)), line);
      rest = text::trim(rest.substr(*separator + 5));
    }
  }
}

std::string known_view_keys() {
  std::string joined;
  for (auto key : view_keys) {
    if (!joined.empty()) joined += ", ";
    joined += key;
  }
  return joined;
}

void read_view_entry(ViewSpec& spec, const questions::YamlEntry& entry) {
  const auto line = static_cast<std::uint32_t>(entry.line + 1);
  const std::string& key = entry.key;
  const YamlNode& value = entry.value;
  if (key == "from") {
    read_from(spec, value, line);
  } else if (key == "layout") {
    read_layout(spec, value_text(value), line);
  } else if (key == "group") {
    std::string_view text = value_text(value);
    spec.group = text.empty() || text::equals_ascii_caseless(text, "none") ? std::nullopt : std::optional<std::string>(text);
  } else if (key == "show") {
    spec.show.clear();
    for (const auto& item : questions::yaml_string_list(value)) spec.show.emplace_back(text::trim(item));
  } else if (key == "filter") {
    read_filter(spec, value, line);
  } else if (key == "sort") {
    read_sort(spec, value_text(value));
  } else if (key == "done" || key == "template") {
    std::string_view text = value_text(value);
    auto& field = key == "done" ? spec.done : spec.template_name;
    field = text.empty() ? std::nullopt : std::optional<std::string>(text);
  } else if (key == "empty") {
    std::string_view text = value_text(value);
    if (text == "show" || text == "hide") {
      spec.empty = text == "show";
    } else {
      add_view_diagnostic(spec, Severity::error, fmt::format("`empty: {}` is show or hide", text), line);
    }
  } else if (key == "card") {
    read_card(spec, value, line);
  } else if (key == "hide_done") {
    spec.hide_done = parse_view_flag(value_text(value), line, spec.diagnostics);
  } else if (key == "wrap") {
    spec.wrap = parse_view_flag(value_text(value), line, spec.diagnostics);
  } else if (key == "widths") {
    read_widths(spec, value, line);
  } else if (key == "limit") {
    read_limit(spec, value_text(value), line);
  } else {
    add_view_diagnostic(spec, Severity::warning,
                        fmt::format("unknown key `{}`, a view block knows {}", key, known_view_keys()), line);
  }
}

}  // namespace

model::ViewSpec parse_view_spec(std::string_view source) {
  auto document = questions::parse_yaml(source);
  ViewSpec spec;
  // The parser's diagnostics go in before the entries are read; assigned later, they would
  // overwrite those of the readers.
  spec.diagnostics = std::move(document.diagnostics);
  if (document.root.is_empty()) return spec;
  const auto* map = document.root.map();
  if (!map) {
    add_view_diagnostic(spec, Severity::error, "the block is YAML, `from`, `layout` and the like", 1);
    return spec;
  }
  for (const auto& entry : *map) read_view_entry(spec, entry);
  return spec;
}

std::string resolve_view_page(std::string_view entry, const std::filesystem::path& root,
                              const std::filesystem::path& page_file) {
  const std::filesystem::path base = page_file.has_parent_path() ? page_file.parent_path() : root;
  const std::filesystem::path written(std::string(text::trim(entry)));
  const std::filesystem::path file =
      written.is_absolute() ? join_lexically(written.root_path(), written.relative_path()) : join_lexically(base, written);
  return page_path_of_file(file, root);
}

std::optional<std::size_t> find_outside_quotes(std::string_view text, std::string_view needle) {
  // Holds the quote character that is open, or 0. The other kind of quote inside is plain text, so
  // `"it's"` is one stretch. A doubled quote closes and reopens at once, which keeps the text
  // after it hidden.
  char open_quote = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (open_quote) {
      if (c == open_quote) open_quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      open_quote = c;
      continue;
    }
    if (text.substr(at).starts_with(needle)) return at;
  }
  return std::nullopt;
}

std::optional<std::pair<std::string_view, std::size_t>> find_first_operator(std::string_view condition) {
  std::optional<std::pair<std::string_view, std::size_t>> first;
  for (auto op : view_operators) {
    // The spaces are part of the search, so `a=b` has no operator and `has` is not found inside
    // `!has`.
    std::string spaced = fmt::format(" {} ", op);
    auto at = find_outside_quotes(condition, spaced);
    // Position decides, not the order of the operator list: in `a = b < c` the ` = ` at 1 beats
    // the ` < ` at 5, and `b < c` becomes the value.
    if (at && (!first || *at < first->second)) first = std::pair{op, *at};
  }
  return first;
}

bool parse_view_flag(std::string_view value, std::uint32_t line, std::vector<model::Diagnostic>& diagnostics) {
  if (value.empty()) return false;
  if (value == "true" || value == "yes" || value == "on") return true;
  if (value == "false" || value == "no" || value == "off") return false;
  // The words are matched with their case, so `True` ends here as well.
  diagnostics.push_back({Severity::warning, fmt::format("`{}` is true or false", value), line});
  return false;
}

}  // namespace zenip::render
