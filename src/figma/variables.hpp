#pragma once
// A Figma file's local variables (its design tokens) as the system knows them once
// pulled: collections with their modes, variables with a value per mode, and the CSS
// custom property names through which an exported component's markup finds them.
// `FigmaFile` is built once per load and shared read-only between threads.
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.hpp"
#include "figma/settings_files.hpp"

namespace zenip::figma {

struct FigmaMode {
  std::string id;
  std::string name;
};

struct FigmaCollection {
  std::string name;
  std::vector<FigmaMode> modes;
  std::string default_mode_id;
  bool remote = false;
};

struct FigmaVariable {
  std::string name;  // "color/surface/base"
  std::string collection;
  std::string resolved_type;  // "COLOR", "FLOAT", "STRING", "BOOLEAN"
  std::vector<std::string> scopes;
  std::string description;
  std::unordered_map<std::string, json::value> values_by_mode;  // as Figma sent them
};

// Everything known of one pulled Figma file. The maps are unordered: whoever shows or
// writes their entries sorts them first.
struct FigmaFile {
  std::string key;
  Settings settings;
  std::vector<TextStyle> text_styles;
  std::vector<std::string> warnings;  // one per settings file that was ignored
  std::unordered_map<std::string, FigmaCollection> collections;  // by id
  std::unordered_map<std::string, FigmaVariable> variables;      // by id
  std::unordered_map<std::string, std::string> css_names;        // "--color/primary" to a variable id
};

// Reads Figma's local-variables answer leniently: a member that is absent or of another
// type takes its fallback. Fails only for an answer without `meta`: "the variables of
// <key> have no `meta`". Remote variables claim no CSS names; among the others the first
// to claim a name keeps it, its web code syntax's name before "--" and its own name.
std::expected<FigmaFile, std::string> read_figma_variables(std::string_view key, const json::value& answer);

}  // namespace zenip::figma
