#pragma once
// The catalogue of settings: one row for every setting of config.toml that a user
// reads and changes by its dotted key, then one row per feature flag. Everything
// that lists, reads, checks or writes a setting by key goes through it. Agent
// command lines (agents.<name>.command) are not rows; they are known by their shape.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zenip::settings {

// The host of the public GitLab service, the default of gitlab.hosts.
inline constexpr std::string_view public_gitlab_host = "gitlab.com";
// The web domain of the Jev language service, named where its settings send data.
inline constexpr std::string_view jev_web_domain = "jev.app";

enum class SettingKind : std::uint8_t {
  boolean = 0,
  choice = 1,
  text = 2,
  integer = 3,
  bounded_integer = 4,
  list = 5,
  sections_list = 6,
  agent = 7,
};

// The default of a row: none, a flag, a text, a whole number or a list of texts.
using SettingDefault = std::variant<std::monostate, bool, std::string, std::uint64_t, std::vector<std::string>>;

struct SettingSpec {
  SettingKind kind = SettingKind::text;
  // The allowed values of a choice, the allowed items of a sections list, in
  // display order; empty for the other kinds.
  std::vector<std::string> choices;
  // The smallest value of a bounded integer (the largest is always 100).
  std::uint64_t lower_bound = 0;
  SettingDefault default_value;
  std::string key;
  // Where the setting sends data when it is on (a service, an agent, the web).
  std::optional<std::string> sends;
  // The environment variable that takes the place of the file's value.
  std::optional<std::string> env;
  // The feature flag that must be on before the setting is shown or changed.
  std::optional<std::string> gate;
};

// The largest value of every bounded integer.
inline constexpr std::uint64_t bounded_integer_max = 100;

// The built-in rows, in listing order. The flag rows follow them in every listing
// (flag_settings).
std::span<const SettingSpec> builtin_settings();

// One bool settings row per feature flag, in the flags' order: key "flags.<name>", the
// flag's default, no choices, notice, environment variable or gate.
std::span<const SettingSpec> flag_settings();

// The row whose key equals `key` byte for byte: built-in rows first, then flag rows.
const SettingSpec* setting_spec(std::string_view key);

}  // namespace zenip::settings
