/*
 * Checks new values for settings and writes them to config.toml. check_setting_value finds the row
 * of a key and turns the raw JSON value into a typed one by the row's kind; set_setting then
 * writes such a value as TOML, or removes the key. set_setting checks the key and that the new
 * text can still be read, but not the value against its row, so callers check the value first.
 * Reading, editing and replacing the file happen under one lock.
 */
#include "settings/change.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <mutex>

#include "config/config.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "settings/agents.hpp"
#include "settings/catalogue.hpp"
#include "settings/edit.hpp"
#include "settings/settings.hpp"

namespace zenip::settings {
namespace {

// Held from before config.toml is read until after it is replaced, so that two
// changes in one process (the server runs requests side by side) never lose one.
std::mutex settings_write_lock;

[[noreturn]] void no_setting(std::string_view key) {
  throw Error(fmt::format("there is no setting {}; `zenip config list` shows them all", key));
}

// A signed decimal whole number: an optional sign, then digits only, within 64 bits.
std::optional<std::int64_t> parse_signed(std::string_view text) {
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Refuses empty text, a lone sign and a second sign: "+-5" leaves "-5" here and fails.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Digits beyond 64 unsigned bits end here; the signed range is checked below.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr std::uint64_t max = static_cast<std::uint64_t>(INT64_MAX);
  if (!negative) {
    if (magnitude > max) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > max + 1) return std::nullopt;
  // The smallest number has a magnitude one above INT64_MAX, so it cannot be made by negating a
  // signed value: -9223372036854775808 is returned as the constant.
  return magnitude == max + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
}

// Goes through the text form, so the JSON number 5 and the text " 5 " give the same result, while
// 1.5 is refused.
std::int64_t check_number(std::string_view key, const json::value& raw) {
  std::string text = value_text(key, raw);
  auto number = parse_signed(text);
  if (!number) throw Error(fmt::format("{} is a number, not {}", key, text));
  return *number;
}

bool check_bool(std::string_view key, const json::value& raw) {
  if (raw.is_bool()) return raw.get_bool();
  // Numbers pass through here too: a JSON 1 becomes the text "1" and counts as true.
  const std::string text = text::ascii_lowered(value_text(key, raw));
  if (text == "true" || text == "yes" || text == "on" || text == "1") return true;
  if (text == "false" || text == "no" || text == "off" || text == "0") return false;
  throw Error(fmt::format("{} is true or false, not {}", key, text));
}

std::string check_choice(const SettingSpec& spec, const json::value& raw) {
  std::string text = value_text(spec.key, raw);
  // Must come before the general test, which would refuse "path" as well but without naming its
  // replacement.
  if (spec.key == "git.mode" && text == "path") {
    throw Error("\"path\" is now \"system\"; the program is git.path.");
  }
  if (std::find(spec.choices.begin(), spec.choices.end(), text) == spec.choices.end()) {
    throw Error(fmt::format("{} is one of {}, not {}", spec.key, fmt::join(spec.choices, ", "), text));
  }
  return text;
}

// Keeps the order given and accepts a shorter or empty list; what it refuses is an unknown or a
// repeated name.
std::vector<std::string> check_sections(const SettingSpec& spec, const json::value& raw) {
  auto items = parse_list_value(spec.key, raw);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (std::find(spec.choices.begin(), spec.choices.end(), items[i]) == spec.choices.end()) {
      throw Error(fmt::format("{} names some of {}, not {}", spec.key, fmt::join(spec.choices, ", "), items[i]));
    }
    // Searches only the items before this one. In pages, archive, pages the third finds the first
    // and fails; searching the whole list would make each item find itself.
    if (std::find(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i), items[i]) !=
        items.begin() + static_cast<std::ptrdiff_t>(i)) {
      throw Error(fmt::format("{} names {} twice", spec.key, items[i]));
    }
  }
  return items;
}

std::string check_agent(std::string_view key, const json::value& raw, const FoundAgent& found_agent) {
  std::string name = value_text(key, raw);
  // An empty name means no agent is chosen and passes without reading the configuration.
  if (name.empty()) return name;
  config::Config config = load_config();
  // The configuration is asked first, and the search callback is tested before the call, so a
  // caller may pass none.
  if (config.agents.contains(name) || (found_agent && found_agent(name))) return name;
  throw Error(fmt::format(
      "there is no agent {} under [agents] or found on this computer; `zenip config agents` lists the ones "
      "found, or add it with `zenip config set agents.{}.command '...'`",
      name, name));
}

// The editor writes the key into the text as it is, so a flag name must be a bare
// TOML key: one holding a line break or an "=" could otherwise add lines of its own.
bool accepts_key(std::string_view key) {
  // "migrated" has no row: it can be written through set_setting, but check_setting_value refuses
  // it. Flag names below need not be in the catalogue either, only well formed.
  if (setting_spec(key) != nullptr || is_agent_command_key(key) || key == "migrated") return true;
  if (!key.starts_with("flags.")) return false;
  std::string_view name = key.substr(6);
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// The permission bits for the new file: those of the file it replaces (0644 for a
// new one), without any for group and others when the text holds a secret.
unsigned file_mode(const std::filesystem::path& path, std::string_view new_text) {
  unsigned mode = 0644;
  struct stat status {};
  // Drops the file type bits that st_mode also carries.
  if (os::stat(path.c_str(), &status) == 0) mode = status.st_mode & 0777;
  // The mask only takes bits away: 0644 becomes 0600, and 0400 stays as it is. Permissions
  // narrowed once are not widened when the secret is removed, since the next write starts from the
  // file's current bits.
  if (holds_secret(new_text)) mode &= 0600;
  return mode;
}

}  // namespace

bool holds_secret(std::string_view config_text) {
  auto parsed = toml::parse(config_text);
  if (!parsed) return true;  // cannot tell: keep it private
  std::vector<std::string> path;
  // A std::function, because the lambda calls itself. It stops at the first secret key found.
  std::function<bool(const toml::Value&)> walk = [&](const toml::Value& value) {
    if (value.kind() == toml::Kind::table) {
      for (const auto& entry : value.as_table()) {
        path.push_back(entry.key);
        // The key is judged by its full path from the root, so it has to be pushed first. Popping
        // before the return keeps the path right for the next entry.
        bool secret = toml::is_secret_key(path) || walk(entry.value);
        path.pop_back();
        if (secret) return true;
      }
    } else if (value.kind() == toml::Kind::array) {
      // Elements add nothing to the path, so a table inside an array is judged by the array's key
      // followed by its own keys.
      for (const auto& element : value.as_array()) {
        if (walk(element)) return true;
      }
    }
    return false;
  };
  return walk(*parsed);
}

std::string setting_value_toml(const SettingValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        // Each branch must compile only for its own type, hence if constexpr. Any further
        // alternative of SettingValue would land in the last branch and be written as a list.
        if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return std::to_string(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return toml_quote(v);
        } else {
          return fmt::format("[{}]", fmt::join(quote_list_items(v), ", "));
        }
      },
      value);
}

// Texts lose the blanks around them; null, lists and objects are refused.
std::string value_text(std::string_view key, const json::value& raw) {
  if (raw.is_bool()) return raw.get_bool() ? "true" : "false";
  if (raw.is_number()) return json::to_compact(raw);
  if (raw.is_string()) return std::string(text::trim(raw.get_string()));
  throw Error(fmt::format("{} takes a text, not {}", key, json::to_compact(raw)));
}

// Takes a JSON array, a JSON list written as text, or items parted by commas. An item that itself
// holds a comma needs one of the first two forms.
std::vector<std::string> parse_list_value(std::string_view key, const json::value& raw) {
  std::vector<std::string> items;
  if (raw.is_array()) {
    for (const auto& item : raw.get_array()) {
      if (!item.is_string()) throw Error(fmt::format("{} is a list of texts", key));
      // Kept exactly as given, with blanks and even when empty, unlike the comma form below.
      items.emplace_back(item.get_string());
    }
    return items;
  }
  std::string text = value_text(key, raw);
  if (text.starts_with('[')) {
    return with_context(fmt::format("{} is a list like [\"a\", \"b\"]", key), [&] { return read_json_texts(text); });
  }
  std::string_view rest = text;
  while (true) {
    auto comma = rest.find(',');
    std::string_view item = text::trim(rest.substr(0, comma));
    // Skips empty items, so "a, ,b" gives a and b, and an empty text gives an empty list.
    if (!item.empty()) items.emplace_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return items;
}

std::optional<std::array<std::int32_t, 3>> parse_check_in_minutes(std::string_view text) {
  // The last piece is always the one being filled; a separator opens a new one only when it holds
  // something. So "3, 10  30" gives three pieces, and the empty piece left by a trailing separator
  // is dropped after the loop.
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // Steps by whole UTF-8 characters, so that text::trim can recognise a blank of several bytes.
    if (lead >= 0xC0) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    std::string_view character = text.substr(i, length);
    if (character == "," || text::trim(character).empty()) {
      if (!pieces.back().empty()) pieces.emplace_back();
    } else {
      pieces.back() += character;
    }
    i += length;
  }
  if (pieces.back().empty()) pieces.pop_back();
  if (pieces.size() != 3) return std::nullopt;
  std::array<std::int32_t, 3> minutes{};
  for (std::size_t i = 0; i < 3; ++i) {
    auto number = parse_signed(pieces[i]);
    // The upper limit keeps the narrowing cast below from changing the number; zero is refused
    // like a negative one.
    if (!number || *number <= 0 || *number > INT32_MAX) return std::nullopt;
    minutes[i] = static_cast<std::int32_t>(*number);
  }
  return minutes;
}

SettingValue check_setting_value(std::string_view key, const json::value& raw, const FoundAgent& found_agent) {
  // These keys have no row, so they must be handled before the lookup, which would report them as
  // unknown.
  if (is_agent_command_key(key)) return parse_agent_command(raw);
  const SettingSpec* spec = setting_spec(key);
  if (spec == nullptr) no_setting(key);
  switch (spec->kind) {
    case SettingKind::boolean:
      return check_bool(key, raw);
    case SettingKind::choice:
      return check_choice(*spec, raw);
    case SettingKind::text: {
      std::string text = value_text(key, raw);
      // The parsed minutes only serve as a test; the setting keeps the text as written.
      if (key == "conversations.check_in_minutes" && !parse_check_in_minutes(text)) {
        throw Error(fmt::format("{} is three numbers of minutes, `3 10 30`, not {}", key, text));
      }
      return text;
    }
    case SettingKind::integer: {
      std::int64_t number = check_number(key, raw);
      if (number < 0) throw Error(fmt::format("{} is a number of 0 or more", key));
      return number;
    }
    case SettingKind::bounded_integer: {
      std::int64_t number = check_number(key, raw);
      // The bounds are cast to signed so that a negative number compares as negative: -1 is below
      // 10 and is refused.
      if (number < static_cast<std::int64_t>(spec->lower_bound) ||
          number > static_cast<std::int64_t>(bounded_integer_max)) {
        throw Error(fmt::format("{} is a percentage from {} to {}", key, spec->lower_bound, bounded_integer_max));
      }
      return number;
    }
    case SettingKind::list:
      return parse_list_value(key, raw);
    case SettingKind::sections_list:
      return check_sections(*spec, raw);
    case SettingKind::agent:
      return check_agent(key, raw, found_agent);
  }
  // Reached only by a kind outside the enum's named values; no_setting does not return, so no
  // value is needed here.
  no_setting(key);
}

// No value means the key is removed. The key is checked before the lock is taken or the file is
// touched.
void set_setting(std::string_view key, const std::optional<SettingValue>& value) {
  if (!accepts_key(key)) no_setting(key);
  TablePath table;
  std::string_view rest = key;
  // All parts before the last dot name the table: agents.claude.command gives the table agents,
  // claude and the name command, while url gives an empty table path.
  for (auto dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
    table.emplace_back(rest.substr(0, dot));
    rest.remove_prefix(dot + 1);
  }
  const std::string name(rest);

  // Held to the end of the function, so the text read below is still the current one when the file
  // is replaced.
  std::lock_guard lock(settings_write_lock);
  const auto path = config_path();
  const std::string old_text = read_config_text(path).value_or("");
  const std::string new_text = value ? set_key_in_text(old_text, table, name, setting_value_toml(*value))
                                     : unset_key_in_text(old_text, table, name);
  // Nothing to write: the file and its permissions stay untouched, and removing a key that is not
  // set creates no file.
  if (new_text == old_text) return;
  // Reads the whole new text as configuration before anything is written, so a failure leaves the
  // old file in place.
  with_context(fmt::format("{} would make {} unreadable", key, path.string()),
               [&] { config::read_config(new_text); });
  fs::create_dirs(path.parent_path());
  // The mode is worked out before the write, while the old file's bits can still be read.
  fs::write_file_atomic(path, new_text, file_mode(path, new_text));
}

}  // namespace zenip::settings
