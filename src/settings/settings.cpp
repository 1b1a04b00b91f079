/*
 * Turns config.toml into a typed record, a generic table or resolved settings. Reading goes
 * through read_config_text, which checks the encoding before either TOML reader sees the text.
 * Flags, listings, single lookups and switches all rest on resolve_setting, so they share one
 * order of precedence. Functions that take a table let a caller draw several answers from one read
 * of the file.
 */
#include "settings/settings.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "config/toml_source.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "flags/flags.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::settings {
namespace {

// An unsigned decimal whole number, optionally after "+", within 64 bits.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  // from_chars accepts no plus sign itself. "+5" gives 5, and a lone "+" leaves nothing to read
  // and is refused.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Comparing the end refuses trailing text: "80x" would otherwise pass as 80. A number beyond 64
  // bits sets the error instead.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// The value of a row's environment variable, converted by the variable and the
// row's kind, or nothing when the variable is unset, blank or does not convert.
std::optional<json::value> env_override(const SettingSpec& spec) {
  // The row must have a variable, since the optional is read without a test; resolve_setting
  // checks it first.
  const std::string& variable = *spec.env;
  const char* raw = std::getenv(variable.c_str());
  if (raw == nullptr) return std::nullopt;
  std::string_view value = raw;
  // These variables say "off" while their settings say "on", so the answer is inverted: "1" gives
  // false and "0" gives true. This stands before the blank test because a value of blanks counts
  // as off here and would be dropped there.
  if (variable == "ZENIP_NO_BROWSER" || variable == "ZENIP_NO_DESKTOP") {
    auto off = env_turns_off(variable.c_str());
    if (!off) return std::nullopt;
    return json::value(!*off);
  }
  if (!text::is_valid_utf8(value) || text::trim(value).empty()) return std::nullopt;
  if (variable == "ZENIP_INDEX_DICTIONARY") return json::value(value != "0");
  // The variable is in milliseconds and the setting in whole seconds, with the rest cut off: 90500
  // gives 90.
  if (variable == "ZENIP_GITHUB_REFRESH_MS") {
    auto millis = parse_unsigned(value);
    if (!millis) return std::nullopt;
    return json::value(*millis / 1000);
  }
  if (spec.kind == SettingKind::integer || spec.kind == SettingKind::bounded_integer) {
    auto number = parse_unsigned(value);
    if (!number) return std::nullopt;
    return json::value(*number);
  }
  // The trim above only tests for blankness; the text is passed on with its outer spaces.
  return json::value(value);
}

json::value default_to_json(const SettingDefault& value) {
  return std::visit(
      [](const auto& v) -> json::value {
        using T = std::decay_t<decltype(v)>;
        // A row without a default resolves to null.
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          json::array items;
          for (const auto& item : v) items.emplace_back(item);
          return items;
        } else {
          return json::value(v);
        }
      },
      value);
}

toml::Value parse_table(std::string_view text, const std::filesystem::path& path) {
  auto parsed = toml::parse(text);
  if (!parsed) {
    toml::ReadError error = parsed.error();
    toml::finish_error(error, text);
    throw Error("reading " + path.string(), Error(toml::display(error)));
  }
  return std::move(*parsed);
}

}  // namespace

std::filesystem::path config_path() { return home_folder() / home_files::config; }

std::optional<std::string> read_config_text(const std::filesystem::path& path) {
  auto text = fs::read_file_if_exists(path);
  if (text && !text::is_valid_utf8(*text)) {
    throw Error("reading " + path.string(), Error("stream did not contain valid UTF-8"));
  }
  return text;
}

config::Config load_config() {
  auto path = config_path();
  auto text = read_config_text(path);
  if (!text) return config::Config{};
  // Only the parsing gets the context here. read_config_text already names the path in the errors
  // it throws, so wrapping it too would name the path twice.
  return with_context("reading " + path.string(), [&] { return config::read_config_text(*text); });
}

config::Config load_config_or_default() {
  try {
    return load_config();
  } catch (...) {
    log::warn("zenip::config", "{}", current_error().message());
    return config::Config{};
  }
}

toml::Value read_config_table() {
  auto path = config_path();
  auto text = read_config_text(path);
  if (!text) return toml::Value();
  return parse_table(*text, path);
}

// The result points into `table`, so it is valid only as long as the table lives and stays
// unchanged.
const toml::Value* lookup_dotted_key(const toml::Value& table, std::string_view key) {
  const toml::Value* item = &table;
  for (;;) {
    auto dot = key.find('.');
    if (item->kind() != toml::Kind::table) return nullptr;
    // For "server.port" the first round finds "server" and the second "port". In the last round
    // `dot` is npos, and substr then takes all that is left.
    item = item->find(key.substr(0, dot));
    if (item == nullptr || dot == std::string_view::npos) return item;
    key.remove_prefix(dot + 1);
  }
}

json::value toml_to_json(const toml::Value& item) {
  switch (item.kind()) {
    case toml::Kind::string:
    case toml::Kind::date_time:
      return json::value(item.as_string());
    case toml::Kind::integer:
      return json::value(item.as_integer());
    case toml::Kind::floating:
      // JSON has no notation for NaN or infinity.
      return std::isfinite(item.as_float()) ? json::value(item.as_float()) : json::value(nullptr);
    case toml::Kind::boolean:
      return json::value(item.as_boolean());
    case toml::Kind::array: {
      json::array items;
      for (const auto& element : item.as_array()) items.push_back(toml_to_json(element));
      return items;
    }
    case toml::Kind::table: {
      json::object members;
      for (const auto& entry : item.as_table()) members[entry.key] = toml_to_json(entry.value);
      return members;
    }
  }
  return nullptr;
}

std::optional<json::value> setting_value(std::string_view key) {
  try {
    // The table is held in a variable because `item` points into it; the JSON is built before the
    // table goes away.
    auto table = read_config_table();
    if (const toml::Value* item = lookup_dotted_key(table, key)) return toml_to_json(*item);
  } catch (const Error&) {
  }
  return std::nullopt;
}

std::optional<std::string> configured_log_filter() {
  auto stored = setting_value("developer.log");
  if (!stored || !stored->is_string()) return std::nullopt;
  return std::string(stored->get_string());
}

ResolvedSetting resolve_setting(const SettingSpec& spec, const toml::Value& table) {
  ResolvedSetting resolved{spec.key, nullptr, "default", spec.env, spec.sends};
  if (spec.env) {
    // A variable that does not convert is passed over silently, so the file or the default
    // decides, as if it were unset.
    if (auto value = env_override(spec)) {
      resolved.value = std::move(*value);
      resolved.source = "env";
      return resolved;
    }
  }
  if (const toml::Value* item = lookup_dotted_key(table, spec.key)) {
    // The file's value is taken without checking it against the row's kind, so a caller that needs
    // a certain type must test for it, as switch_on does.
    resolved.value = toml_to_json(*item);
    // "path" was the earlier name of the value "system".
    if (spec.key == "git.mode" && resolved.value == json::value("path")) resolved.value = "system";
    resolved.source = "file";
    return resolved;
  }
  resolved.value = default_to_json(spec.default_value);
  return resolved;
}

bool flag_enabled_in(const toml::Value& table, std::string_view name) {
  const SettingSpec* spec = setting_spec(fmt::format("flags.{}", name));
  if (spec == nullptr) return false;
  // The comparison is with the boolean itself: a flag written as the text "true" or the number 1
  // stays off.
  return resolve_setting(*spec, table).value == json::value(true);
}

bool flag_enabled(std::string_view name) {
  try {
    return flag_enabled_in(read_config_table(), name);
  } catch (const Error&) {
    return false;
  }
}

std::vector<ResolvedSetting> list_settings() { return list_settings(read_config_table()); }

std::vector<ResolvedSetting> list_settings(const toml::Value& table) {
  std::vector<ResolvedSetting> settings;
  auto add = [&](const SettingSpec& spec) {
    // Gates are judged by the same table as the values, so one listing cannot mix two states of
    // the file.
    if (spec.gate && !flag_enabled_in(table, *spec.gate)) return;
    settings.push_back(resolve_setting(spec, table));
  };
  for (const auto& spec : builtin_settings()) add(spec);
  for (const auto& spec : settings::flag_settings()) add(spec);
  if (const toml::Value* agents = table.find("agents"); agents && agents->kind() == toml::Kind::table) {
    for (const auto& entry : agents->as_table()) {
      const toml::Value* command = entry.value.find("command");
      // An agent without a command is still listed, with null as its value.
      settings.push_back({fmt::format("agents.{}.command", entry.key),
                          command ? toml_to_json(*command) : json::value(nullptr), "file", {}, {}});
    }
  }
  return settings;
}

config::Config config_for_listing(const toml::Value& table) {
  // The record is read whole or not at all. When that fails, the agents are tried one by one, so a
  // single faulty agent does not hide the others; settings outside the agent tables then show the
  // record's defaults.
  if (auto config = config::read_config_record(table)) return std::move(*config);
  config::Config readable;
  if (const toml::Value* agents = table.find("agents"); agents && agents->kind() == toml::Kind::table) {
    for (const auto& entry : agents->as_table()) {
      if (auto agent = toml::read_record<config::Agent>(entry.value)) readable.agents.emplace(entry.key, std::move(*agent));
    }
  }
  return readable;
}

void check_setting_gate(const toml::Value& table, std::string_view key) {
  const SettingSpec* spec = setting_spec(key);
  if (spec == nullptr || !spec->gate || flag_enabled_in(table, *spec->gate)) return;
  // The flag's title is used when the flag is known, otherwise the gate's own name.
  const flags::Flag* flag = flags::find_flag(*spec->gate);
  throw Error(fmt::format(
      "{} belongs to the experimental feature {}, which is off; `zenip config set flags.{} true` turns it on", key,
      flag ? flag->title : *spec->gate, *spec->gate));
}

ResolvedSetting get_setting(const toml::Value& table, std::string_view key) {
  if (const SettingSpec* spec = setting_spec(key)) {
    // The gate is checked before the value is resolved, so an environment variable cannot bring up
    // a row whose feature is off.
    check_setting_gate(table, key);
    return resolve_setting(*spec, table);
  }
  if (is_agent_command_key(key)) {
    // Splitting at dots finds the right table because is_agent_command_key has already refused
    // names that contain a dot.
    const toml::Value* item = lookup_dotted_key(table, key);
    if (item == nullptr) {
      throw Error(fmt::format("there is no agent {}, `zenip config agents` lists the ones found", agent_name_of(key)));
    }
    return {std::string(key), toml_to_json(*item), "file", {}, {}};
  }
  throw Error(fmt::format("there is no setting {}; `zenip config list` shows them all", key));
}

std::optional<bool> env_turns_off(const char* variable) {
  const char* raw = std::getenv(variable);
  if (raw == nullptr || *raw == '\0') return std::nullopt;
  // True means that the variable turns the feature off, so "0" gives false and "1" or "no" gives
  // true.
  return std::string_view(raw) != "0";
}

bool switch_on(std::string_view key) {
  const SettingSpec* spec = setting_spec(key);
  if (spec == nullptr || spec->kind != SettingKind::boolean) return false;
  toml::Value table;
  // After a failed read the table stays empty, and the environment variable or the default still
  // decides.
  try {
    table = read_config_table();
  } catch (const Error&) {
  }
  json::value value = resolve_setting(*spec, table).value;
  if (value.is_bool()) return value.get_bool();
  // Reached when the file or the variable holds something other than a boolean. std::get throws if
  // the default has another type, so each boolean row needs a boolean default.
  return std::get<bool>(spec->default_value);
}

bool is_agent_command_key(std::string_view key) {
  constexpr std::string_view prefix = "agents.";
  constexpr std::string_view suffix = ".command";
  // The prefix and suffix take 15 characters, so a key needs at least 16. This refuses the empty
  // name in "agents..command", and also "agents.command", where both parts match by sharing one
  // dot and agent_name_of would cut away more than there is.
  if (!key.starts_with(prefix) || !key.ends_with(suffix) || key.size() <= prefix.size() + suffix.size()) {
    return false;
  }
  for (char c : agent_name_of(key)) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_';
    if (!ok) return false;
  }
  return true;
}

// Call this only with a key that is_agent_command_key accepts, or whose two ends it has already
// matched, since nothing is checked here. "agents.my-bot.command" gives "my-bot", a view into the
// caller's text that must not outlive it.
std::string_view agent_name_of(std::string_view key) {
  key.remove_prefix(std::string_view("agents.").size());
  key.remove_suffix(std::string_view(".command").size());
  return key;
}

}  // namespace zenip::settings
