/*
 * Maps an agent tool's name to an ordered list of input keys and takes the first usable string
 * found under them as the summary. The fingerprint is separate: it hashes a value's compact text
 * and shares no state with the lookup.
 */
#include "integrations/tool_summary.hpp"

#include <array>
#include <span>

#include "core/text.hpp"

namespace zenip::integrations {
namespace {

// `keys` views one of the constant arrays below, so a list can be returned by value without
// dangling. It must hold at least one key, since the first is read unconditionally.
struct KeyList {
  std::span<const std::string_view> keys;
  bool fallbacks;
};

constexpr std::array<std::string_view, 1> shell_keys{"command"};
// Order is priority: an earlier key wins when an input carries several.
constexpr std::array<std::string_view, 4> file_keys{"file_path", "notebook_path", "filePath", "path"};
constexpr std::array<std::string_view, 1> search_keys{"pattern"};
constexpr std::array<std::string_view, 1> fetch_keys{"url"};
constexpr std::array<std::string_view, 1> query_keys{"query"};
constexpr std::array<std::string_view, 7> general_keys{"command", "file_path", "filePath", "path",
                                                       "url",     "pattern",   "query"};

bool is_one_of(std::string_view tool, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (tool == name) return true;
  }
  return false;
}

// Names match exactly, case included; an unlisted tool gets the general keys.
KeyList keys_for(std::string_view tool) {
  if (is_one_of(tool, {"Bash", "bash"})) return {shell_keys, false};
  if (is_one_of(tool, {"Read", "read", "Edit", "edit", "Write", "write", "MultiEdit", "NotebookEdit"})) {
    return {file_keys, true};
  }
  if (is_one_of(tool, {"Glob", "glob", "Grep", "grep"})) return {search_keys, false};
  if (is_one_of(tool, {"WebFetch", "webfetch"})) return {fetch_keys, false};
  if (is_one_of(tool, {"WebSearch", "websearch"})) return {query_keys, false};
  return {general_keys, true};
}

// Missing, non-string and empty values all count as absent, so the search moves on to the next
// key.
std::optional<std::string> text_at(const json::object& input, std::string_view key) {
  const auto* value = input.if_contains(key);
  if (value == nullptr || !value->is_string() || value->get_string().empty()) return std::nullopt;
  return std::string(value->get_string());
}

}  // namespace

std::optional<std::string> tool_summary(std::string_view tool, const json::value& input) {
  const auto* object = input.if_object();
  if (object == nullptr) return std::nullopt;
  KeyList list = keys_for(tool);
  // For "Edit" with an empty `file_path` and `path` "a.txt", four keys are tried and the last
  // gives "a.txt".
  std::size_t tried = list.fallbacks ? list.keys.size() : 1;
  for (std::size_t i = 0; i < tried; ++i) {
    if (auto text = text_at(*object, list.keys[i])) return text;
  }
  return std::nullopt;
}

std::string json_fingerprint(const json::value& value) {
  // Our writer cannot fail on an in-memory value, so the empty-text case of a value
  // that cannot be written does not arise.
  return text::fnv1a64_hex(json::to_compact(value));
}

}  // namespace zenip::integrations
