// Claude Code's hook entries: building zenip's groups, recognising zenip's own
// entries, and merging them into / taking them out of settings.json.
#include <algorithm>
#include <filesystem>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "integrations/claude_hooks.hpp"
#include "settings/agents.hpp"

namespace zenip::integrations {
namespace {

constexpr std::string_view file_written = "file-written";
constexpr std::string_view no_terminal_hint = "nothing changed; run it in a terminal to be asked, or pass --yes";

std::optional<std::string_view> command_of(const json::value& entry) {
  const auto* object = entry.if_object();
  if (object == nullptr) return std::nullopt;
  const auto* command = object->if_contains("command");
  if (command == nullptr || !command->is_string()) return std::nullopt;
  return std::string_view(command->get_string());
}

bool ends_with_hook_argument(std::string_view command, std::string_view argument) {
  if (!command.ends_with(argument)) return false;
  command.remove_suffix(argument.size());
  return command.ends_with(" hook ");
}

// Which of zenip's own entries a clean-up removes, by their command.
using DropOwn = std::function<bool(std::string_view command)>;

// Takes out the own entries `drop` picks from the events of the table, then every
// group left with an empty `hooks` array, every event left with an empty array and
// an empty `hooks` object. Parts of an unexpected type are left alone. Gives whether
// an entry was removed.
bool clean_hooks(json::object& settings, const DropOwn& drop) {
  auto* hooks_value = settings.if_contains("hooks");
  if (hooks_value == nullptr || !hooks_value->is_object()) return false;
  json::object& hooks = hooks_value->get_object();
  bool removed = false;
  for (const HookRow& row : claude_hooks) {
    auto event = hooks.find(row.event);
    if (event == hooks.end() || !event->value().is_array()) continue;
    json::array& groups = event->value().get_array();
    for (json::value& group : groups) {
      auto* entries = group.is_object() ? group.get_object().if_contains("hooks") : nullptr;
      if (entries == nullptr || !entries->is_array()) continue;
      json::array& list = entries->get_array();
      for (auto it = list.begin(); it != list.end();) {
        if (is_own_hook_entry(*it) && drop(*command_of(*it))) {
          it = list.erase(it);
          removed = true;
        } else {
          ++it;
        }
      }
    }
    for (auto it = groups.begin(); it != groups.end();) {
      const auto* entries = it->is_object() ? it->get_object().if_contains("hooks") : nullptr;
      bool empty = entries != nullptr && entries->is_array() && entries->get_array().empty();
      it = empty ? groups.erase(it) : it + 1;
    }
    // Erasing moves the object's last key into the gap, as Claude Code's own
    // settings writer does; the other keys keep their order.
    if (groups.empty()) hooks.erase(event);
  }
  if (hooks.empty()) settings.erase("hooks");
  return removed;
}

bool row_installed(const json::array& groups, const std::string& command) {
  for (const json::value& group : groups) {
    const auto* entries = group.is_object() ? group.get_object().if_contains("hooks") : nullptr;
    if (entries == nullptr || !entries->is_array()) continue;
    for (const json::value& entry : entries->get_array()) {
      if (command_of(entry) == std::string_view(command)) return true;
    }
  }
  return false;
}

// Appends the groups of the rows that are missing. Gives whether one was added.
bool add_missing_rows(json::object& settings, std::string_view program) {
  if (!settings.contains("hooks")) settings["hooks"] = json::object();
  json::value& hooks_value = settings["hooks"];
  if (!hooks_value.is_object()) return false;
  json::object& hooks = hooks_value.get_object();
  bool added = false;
  for (const HookRow& row : claude_hooks) {
    if (!hooks.contains(row.event)) hooks[row.event] = json::array();
    json::value& groups = hooks[row.event];
    if (!groups.is_array()) continue;
    if (row_installed(groups.get_array(), hook_command(program, row))) continue;
    groups.get_array().push_back(hook_group(program, row));
    added = true;
  }
  return added;
}

const json::array* event_groups(const json::object& settings, std::string_view event) {
  const auto* hooks = settings.if_contains("hooks");
  if (hooks == nullptr || !hooks->is_object()) return nullptr;
  const auto* groups = hooks->get_object().if_contains(event);
  return groups != nullptr && groups->is_array() ? &groups->get_array() : nullptr;
}

// The groups of `from` that `other` lacks, compared as whole values.
json::array groups_missing(const json::array* from, const json::array* other) {
  json::array missing;
  if (from == nullptr) return missing;
  for (const json::value& group : *from) {
    bool found = other != nullptr && std::find(other->begin(), other->end(), group) != other->end();
    if (!found) missing.push_back(group);
  }
  return missing;
}

json::object change_record(const json::object& before, const json::object& after) {
  json::object add, remove;
  for (const HookRow& row : claude_hooks) {
    const json::array* old_groups = event_groups(before, row.event);
    const json::array* new_groups = event_groups(after, row.event);
    if (auto added = groups_missing(new_groups, old_groups); !added.empty()) add[row.event] = std::move(added);
    if (auto gone = groups_missing(old_groups, new_groups); !gone.empty()) remove[row.event] = std::move(gone);
  }
  json::object change;
  if (!add.empty()) change["add"] = json::object{{"hooks", std::move(add)}};
  if (!remove.empty()) change["remove"] = json::object{{"hooks", std::move(remove)}};
  return change;
}

json::object result(std::string_view agent, const std::filesystem::path& path, bool changed) {
  return json::object{{"agent", agent}, {"path", path_text(path)}, {"changed", changed}};
}

}  // namespace

std::string command_prefix(std::string_view program) {
  // Claude Code hands the command to a shell: a path with a quote, a dollar sign, a
  // back-quote or a semicolon must never run as shell code. Ordinary paths stay bare.
  return settings::shell_quote(program) + " hook ";
}

std::string hook_command(std::string_view program, const HookRow& row) {
  return command_prefix(program) + std::string(row.argument);
}

json::object hook_group(std::string_view program, const HookRow& row) {
  json::object entry{{"type", "command"}, {"command", hook_command(program, row)}, {"timeout", row.timeout}};
  json::object group{{"hooks", json::array{std::move(entry)}}};
  if (row.matcher) group["matcher"] = *row.matcher;
  return group;
}

bool is_own_hook_entry(const json::value& entry) {
  auto command = command_of(entry);
  if (!command || command->find("zenip") == std::string_view::npos) return false;
  if (ends_with_hook_argument(*command, file_written)) return true;
  return std::any_of(claude_hooks.begin(), claude_hooks.end(),
                     [&](const HookRow& row) { return ends_with_hook_argument(*command, row.argument); });
}

bool group_has_own_hook(const json::value& group) {
  const auto* entries = group.is_object() ? group.get_object().if_contains("hooks") : nullptr;
  if (entries == nullptr || !entries->is_array()) return false;
  const json::array& list = entries->get_array();
  return std::any_of(list.begin(), list.end(), [](const json::value& entry) { return is_own_hook_entry(entry); });
}

json::value install_claude_hooks(const Install& install, std::string_view program, const Confirm& confirm) {
  std::filesystem::path path = install.path ? *install.path : claude_settings_path();
  json::object settings = read_settings_object(path);
  const json::object untouched = settings;
  const std::string prefix = command_prefix(program);
  bool changed = clean_hooks(settings, [&](std::string_view command) {
    return !command.starts_with(prefix) || ends_with_hook_argument(command, file_written);
  });
  changed = add_missing_rows(settings, program) || changed;
  json::object out = result("claude", path, false);
  if (!changed) return out;
  json::object change = change_record(untouched, settings);
  if (install.dry_run) {
    out["would_change"] = std::move(change);
    out["hint"] = nullptr;
    return out;
  }
  if (!confirm(path, change, install.yes)) {
    out["would_change"] = std::move(change);
    out["hint"] = no_terminal_hint;
    return out;
  }
  write_settings(path, settings);
  out["changed"] = true;
  out["applied"] = std::move(change);
  return out;
}

json::value uninstall_claude_hooks(const Uninstall& uninstall) {
  std::filesystem::path path = uninstall.path ? *uninstall.path : claude_settings_path();
  std::error_code error;
  (void)fs::status(path, error);
  if (error) return result("claude", path, false);
  json::object settings = read_settings_object(path);
  if (!clean_hooks(settings, [](std::string_view) { return true; })) return result("claude", path, false);
  write_settings(path, settings);
  return result("claude", path, true);
}

bool claude_hooks_installed() {
  try {
    json::object settings = read_settings_object(claude_settings_path());
    const auto* hooks = settings.if_contains("hooks");
    if (hooks == nullptr || !hooks->is_object()) return false;
    for (const auto& member : hooks->get_object()) {
      if (!member.value().is_array()) continue;
      const json::array& groups = member.value().get_array();
      if (std::any_of(groups.begin(), groups.end(), [](const json::value& g) { return group_has_own_hook(g); })) {
        return true;
      }
    }
  } catch (...) {
    // A settings file that cannot be read or is no JSON object holds none of our hooks:
    // this only answers whether they are installed, changes nothing, and installing
    // reads the same file again and reports its error there.
  }
  return false;
}

}  // namespace zenip::integrations
