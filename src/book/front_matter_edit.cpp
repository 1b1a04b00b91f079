// Setting and removing one front matter key in a page's text.
#include "book/front_matter_edit.hpp"

#include "book/text_edit.hpp"
#include "core/text.hpp"

namespace zenip::book {

namespace {

bool is_blank_line(std::string_view line) { return text::trim(line).empty(); }

std::string_view without_carriage_return(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// A key containing ":" is quoted even when it would pass as a plain value, so that the colon is
// not taken for the end of the key.
std::string front_matter_key_text(std::string_view key) {
  return is_plain_yaml_scalar(key) && key.find(':') == std::string_view::npos ? std::string(key)
                                                                                : yaml_double_quoted(key);
}

}  // namespace


std::vector<std::string> format_flow_items(const std::vector<std::string>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    // Inside [ ] a comma or bracket would change the list, so the item `a,b` is written in quotes
    // and stays one item.
    bool bare = is_plain_yaml_scalar(item) && item.find_first_of("[]{},") == std::string::npos;
    out.push_back(bare ? item : yaml_double_quoted(item));
  }
  return out;
}

// Gives `tags: [a, b]` for a list, `tags: []` for an empty one and a bare `tags:` for empty text.
std::string front_matter_line(std::string_view key, const model::PropertyValue& value) {
  std::string out = front_matter_key_text(key);
  if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
    out += ": [";
    auto items = format_flow_items(*list);
    for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ", " : "") + items[i];
    return out + "]";
  }
  const auto& text = std::get<std::string>(value);
  if (text.empty()) return out + ":";
  return out + ": " + (is_plain_yaml_scalar(text) ? text : yaml_double_quoted(text));
}

// `lower_name` must already have gone through front_matter_key_word. The first of several matching
// entries wins, and the pointer is good only as long as `entries` is left unchanged.
const markdown::FrontMatterEntry* find_front_matter_entry(const std::vector<markdown::FrontMatterEntry>& entries,
                                                std::string_view lower_name) {
  for (const auto& entry : entries) {
    if (markdown::front_matter_key_word(entry.key) == lower_name) return &entry;
  }
  return nullptr;
}

// The results are views into the same text, which must outlive them.
std::vector<std::string_view> lines_without_carriage_return(const std::vector<std::string_view>& lines) {
  std::vector<std::string_view> out;
  out.reserve(lines.size());
  for (auto line : lines) out.push_back(without_carriage_return(line));
  return out;
}

// Edits the block between the fences line by line and puts the page together again; no `value`
// means remove the key. Lines after the closing fence are carried over with their own carriage
// returns, while the block is rewritten with the ending of line_ending_of.
std::string set_front_matter_property(std::string_view text, std::string_view name,
                                      const std::optional<model::PropertyValue>& value) {
  std::string_view ending = line_ending_of(text);
  auto lines = text::split_lines(text);
  std::string lookup = markdown::front_matter_key_word(name);
  auto span = markdown::find_front_matter(lines);
  if (!span.found) {
    if (!value) return std::string(text);
    // Without front matter a new block goes on top, parted by an empty line from any text: "Hi"
    // becomes "---", "status: draft", "---", "", "Hi".
    std::string out = "---" + std::string(ending) + front_matter_line(text::trim(name), *value) +
                      std::string(ending) + "---" + std::string(ending);
    if (!text.empty()) out += std::string(ending) + std::string(text);
    return out;
  }

  std::vector<std::string_view> original(lines.begin() + 1, lines.begin() + static_cast<std::ptrdiff_t>(span.closing_line));
  auto content = lines_without_carriage_return(original);
  auto entries = markdown::parse_front_matter_entries(content);
  const markdown::FrontMatterEntry* target = find_front_matter_entry(entries, lookup);
  std::vector<std::string> block(content.begin(), content.end());
  if (target) {
    auto first = block.begin() + static_cast<std::ptrdiff_t>(target->first_line);
    // At least the key's own line is replaced; a value spread over several lines goes as a whole,
    // so none of its lines are left behind.
    auto last = block.begin() + static_cast<std::ptrdiff_t>(std::max(target->end_line, target->first_line + 1));
    // The page's own spelling is kept: setting "status" on a page that has "Status" writes
    // "Status" again.
    std::string key = target->key;
    auto at = block.erase(first, last);
    if (value) block.insert(at, front_matter_line(key, *value));
  } else {
    if (!value) return std::string(text);
    // A new key goes after the last line with text, before any blank lines that end the block.
    std::size_t at = block.size();
    while (at > 0 && is_blank_line(block[at - 1])) --at;
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(at), front_matter_line(text::trim(name), *value));
  }

  std::vector<std::string> after;
  for (std::size_t i = span.closing_line + 1; i < lines.size(); ++i) after.emplace_back(lines[i]);
  bool holds_text = false;
  for (const auto& line : block) holds_text = holds_text || !is_blank_line(line);
  if (!holds_text) {
    // With nothing left in the block the fences go too, along with one blank line after them,
    // which undoes the layout made for a page that had no front matter.
    if (after.size() > 1 && is_blank_line(after.front())) after.erase(after.begin());
    return join_with_line_feeds(after);
  }
  std::string out(without_carriage_return(lines[0]));
  for (const auto& line : block) out += std::string(ending) + line;
  out += std::string(ending) + std::string(without_carriage_return(lines[span.closing_line]));
  // When the closing fence is the last line, no line ending is added after it.
  if (span.closing_line + 1 == lines.size()) return out;
  return out + std::string(ending) + join_with_line_feeds(after);
}

// front_matter_line decides on quoting from the text it gets, so a word goes in as the value first
// and the digits then replace it: `order: zenipordermark` becomes `order: 7`.
std::string set_front_matter_order_number(std::string_view text, std::int64_t number) {
  static constexpr std::string_view mark = "zenipordermark";
  std::string out = set_front_matter_property(text, "order", model::PropertyValue(std::string(mark)));
  std::size_t at = out.find(mark);
  if (at != std::string::npos) out.replace(at, mark.size(), std::to_string(number));
  return out;
}

}  // namespace zenip::book
