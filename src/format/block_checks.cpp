// Queue, setup and progress block checks.
#include "format/block_checks.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "core/text.hpp"

namespace zenip::format {
namespace {

// The views point into the block's text, so a KeyLine must not outlive it. `key` is unset for a
// line without a colon, which differs from a line such as `: x`, whose key is present but of no
// length.
struct KeyLine {
  std::uint32_t number = 0;
  std::string_view text;                // the whole line, trimmed
  std::optional<std::string_view> key;  // before the first ":", trimmed
  std::string_view value;               // after the first ":"
};

// The key lines of a block: empty and comment lines skipped, every piece between "\n"
// a line of its own.
std::vector<KeyLine> key_lines(std::string_view text) {
  std::vector<KeyLine> lines;
  std::uint32_t number = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    // Counted before the skip test, so blank and comment lines still use up a number: in `# a`, a
    // blank line, `id: x` the key line is number 3.
    ++number;
    std::string_view trimmed = text::trim(line);
    if (!trimmed.empty() && !trimmed.starts_with('#')) {
      KeyLine key_line{number, trimmed, std::nullopt, {}};
      // Splits at the first colon, so a value may hold more of them: `name: a:b` has the key
      // `name` and the value ` a:b`, leading blank included.
      if (auto colon = line.find(':'); colon != std::string_view::npos) {
        key_line.key = text::trim(line.substr(0, colon));
        key_line.value = line.substr(colon + 1);
      }
      lines.push_back(key_line);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// Drops quotes of either sort without pairing them, so `"'e2e'"` and `e2e'` both become `e2e`, and
// a value of quotes alone becomes empty.
std::string_view strip_quotes(std::string_view value) {
  auto is_quote = [](char c) { return c == '"' || c == '\''; };
  while (!value.empty() && is_quote(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_quote(value.back())) value.remove_suffix(1);
  return value;
}

model::Diagnostic block_error(std::string message, std::optional<std::uint32_t> line = std::nullopt) {
  return {model::Severity::error, std::move(message), line};
}

// An error at every key line whose key is not one of `keys`.
void report_unknown_keys(std::string_view text, std::initializer_list<std::string_view> keys,
                         std::string_view message, std::vector<model::Diagnostic>& out) {
  // A line without a colon has no key and is reported as well. `message` must be a valid fmt
  // pattern for one argument, as `fmt::runtime` puts its check off to run time, where a bad one
  // throws.
  for (const auto& line : key_lines(text)) {
    bool known = false;
    for (auto key : keys) known = known || (line.key && *line.key == key);
    if (!known) out.push_back(block_error(fmt::format(fmt::runtime(message), line.text), line.number));
  }
}

bool holds_white_space(std::string_view id) {
  // Goes character by character, with the length read from the lead byte, since white space beyond
  // ASCII takes several bytes. The step adds the length less one because the loop adds the last
  // one, and `min` keeps a sequence cut short at the end within the text.
  for (std::size_t at = 0; at < id.size(); ++at) {
    const auto lead = static_cast<unsigned char>(id[at]);
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text::trim(id.substr(at, length)).empty()) return true;
    at += std::min(length, id.size() - at) - 1;
  }
  return false;
}

bool is_well_formed_run_id(std::string_view id) {
  if (id.empty() || holds_white_space(id)) return false;
  std::size_t slashes = 0;
  for (char c : id) slashes += c == '/';
  if (slashes >= 2) return false;
  return !(id.size() > 1 && id.ends_with('/'));
}

constexpr std::string_view setup_steps = "agents, connect, guide";

}  // namespace

std::optional<std::string> line_field_value(std::string_view text, std::string_view name) {
  for (const auto& line : key_lines(text)) {
    if (!line.key || *line.key != name) continue;
    std::string_view value = strip_quotes(text::trim(line.value));
    // An empty value does not end the search: with `name:` followed by `name: merge` the answer is
    // `merge`.
    if (!value.empty()) return std::string(value);
  }
  return std::nullopt;
}

std::vector<model::Diagnostic> check_queue_block(std::string_view text) {
  std::vector<model::Diagnostic> out;
  report_unknown_keys(text, {"name", "mark"}, "`{}` is no key of a queue block, it takes `name` and `mark`", out);
  if (!line_field_value(text, "name")) out.push_back(block_error("name the queue, `name: merge`"));
  return out;
}

std::vector<model::Diagnostic> check_setup_block(std::string_view text) {
  std::vector<model::Diagnostic> out;
  report_unknown_keys(text, {"step"}, "`{}` is no key of a setup block, it takes `step` only", out);
  std::optional<std::string_view> step;
  for (const auto& line : key_lines(text)) {
    if (!line.key || *line.key != "step") continue;
    // Cuts a trailing comment before trimming, which `line_field_value` does not do: `step: guide
    // # first` gives `guide`. Without a `#`, `find` returns npos and the whole value stays.
    std::string_view value = line.value.substr(0, line.value.find('#'));
    value = text::trim(value);
    if (!value.empty()) {
      step = value;
      break;
    }
  }
  if (!step) {
    out.push_back(block_error(fmt::format("name the step, one of {}", setup_steps)));
  } else if (*step != "guide" && *step != "connect" && *step != "agents") {
    out.push_back(block_error(fmt::format("`{}` is no step, one of {}", *step, setup_steps)));
  }
  return out;
}

std::vector<model::Diagnostic> check_progress_block(std::string_view text) {
  std::vector<model::Diagnostic> out;
  report_unknown_keys(text, {"id", "ids", "title"},
                      "`{}` is no key of a progress block, it takes `id`, `ids` and `title`", out);
  auto ids = progress_run_ids(text);
  if (ids.empty()) out.push_back(block_error("name the run, `id: e2e`"));
  for (const auto& id : ids) {
    if (!is_well_formed_run_id(id))
      out.push_back(block_error(fmt::format(
          "`{}` is no id; name the run with a word, `e2e`, or with its agent, `list-marks/e2e`", id)));
  }
  return out;
}

std::vector<std::string> progress_run_ids(std::string_view text) {
  // `id` is taken whole and not split: `id: a, b` is the single id `a, b`, which
  // `check_progress_block` then refuses for its blank.
  if (auto id = line_field_value(text, "id")) return {*id};
  auto list = line_field_value(text, "ids");
  if (!list) return {};
  // `["a", 'b',]` loses its brackets, splits into three pieces and gives `a` and `b`, the empty
  // last piece being dropped.
  std::string_view value = *list;
  while (value.starts_with('[')) value.remove_prefix(1);
  while (value.ends_with(']')) value.remove_suffix(1);
  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    std::string_view piece = value.substr(start, comma == std::string_view::npos ? value.npos : comma - start);
    piece = strip_quotes(text::trim(piece));
    if (!piece.empty()) ids.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return ids;
}

}  // namespace zenip::format
