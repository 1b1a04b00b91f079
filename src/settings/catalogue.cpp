/*
 * Holds the table of settings and finds rows in it by key. Small builders make a row of one kind
 * with its default, and wrappers then add a notice, an environment variable or a gate to it. The
 * built-in table and the flag table are each built on first use and stay unchanged afterwards, so
 * spans and row pointers handed out remain valid while the program runs. Checks of new values in
 * change.cpp read kind, choices and lower bound from these rows.
 */
#include "settings/catalogue.hpp"

#include <fmt/format.h>

#include "flags/flags.hpp"

namespace zenip::settings {
namespace {

using Texts = std::vector<std::string>;

// Leaves choices empty, the lower bound at 0 and notice, variable and gate unset; callers add what
// their row needs.
SettingSpec row(std::string key, SettingKind kind, SettingDefault default_value) {
  SettingSpec spec;
  spec.key = std::move(key);
  spec.kind = kind;
  spec.default_value = std::move(default_value);
  return spec;
}

SettingSpec boolean(std::string key, bool default_value) {
  return row(std::move(key), SettingKind::boolean, default_value);
}

// The default is passed apart from the choices and not compared with them here, so it must be
// spelled exactly like one of them.
SettingSpec choice(std::string key, Texts choices, std::string default_value) {
  SettingSpec spec = row(std::move(key), SettingKind::choice, std::move(default_value));
  spec.choices = std::move(choices);
  return spec;
}

// Without a default the row holds std::monostate, which is not the same as an empty text as
// default.
SettingSpec text(std::string key, std::optional<std::string> default_value = std::nullopt) {
  if (!default_value) return row(std::move(key), SettingKind::text, std::monostate{});
  return row(std::move(key), SettingKind::text, std::move(*default_value));
}

SettingSpec integer(std::string key, std::uint64_t default_value) {
  return row(std::move(key), SettingKind::integer, default_value);
}

SettingSpec agent(std::string key) { return row(std::move(key), SettingKind::agent, std::monostate{}); }

// Takes the row by value and returns it, as env and gate do, so the wrappers can be nested in any
// order around a builder.
SettingSpec sends(SettingSpec spec, std::string notice) {
  spec.sends = std::move(notice);
  return spec;
}

SettingSpec env(SettingSpec spec, std::string variable) {
  spec.env = std::move(variable);
  return spec;
}

// The flag is given by its bare name, such as focus_views, without the "flags." that starts the
// key of a flag row.
SettingSpec gate(SettingSpec spec, std::string flag) {
  spec.gate = std::move(flag);
  return spec;
}

// Each shortcut is a plain text row: modifiers and a key code joined by +. Checking a new value
// does not look at this form.
std::vector<SettingSpec> shortcut_rows() {
  static constexpr std::pair<const char*, const char*> shortcuts[] = {
      {"pick", "Shift+Cmd+KeyC"},
      {"reopen_tab", "Shift+Cmd+KeyT"},
      {"review_target", "Shift+Cmd+KeyG"},
      {"review_next", "KeyN"},
      {"review_previous", "KeyP"},
      {"review_find_file", "KeyT"},
      {"move_page", "Shift+Cmd+KeyM"},
      {"reveal_page", "Alt+Cmd+KeyL"},
      {"copy_block_link", "Alt+Cmd+KeyC"},
      {"turn_into_text", "Alt+Cmd+Digit0"},
      {"turn_into_heading_1", "Alt+Cmd+Digit1"},
      {"turn_into_heading_2", "Alt+Cmd+Digit2"},
      {"turn_into_heading_3", "Alt+Cmd+Digit3"},
      {"turn_into_task", "Alt+Cmd+Digit4"},
      {"turn_into_bullet", "Alt+Cmd+Digit5"},
      {"turn_into_numbered", "Alt+Cmd+Digit6"},
      {"turn_into_toggle", "Alt+Cmd+Digit7"},
      {"turn_into_code", "Alt+Cmd+Digit8"},
      {"turn_into_page", "Alt+Cmd+Digit9"},
      {"hide_ui", "Cmd+Backslash"},
  };
  std::vector<SettingSpec> rows;
  // The table holds the part after the dot: hide_ui becomes the row shortcuts.hide_ui with
  // Cmd+Backslash as default.
  for (auto [name, keys] : shortcuts) rows.push_back(text(std::string("shortcuts.") + name, keys));
  // These rows stand outside the table because its pairs have no place for a gate.
  rows.push_back(gate(text("shortcuts.focus_all", "Ctrl+Cmd+Digit1"), "focus_views"));
  rows.push_back(gate(text("shortcuts.focus_conversation", "Ctrl+Cmd+Digit2"), "focus_views"));
  rows.push_back(gate(text("shortcuts.focus_code", "Ctrl+Cmd+Digit3"), "focus_views"));
  return rows;
}

// The order of the calls is the listing order, so a new row goes where it should be shown. Its key
// must differ from every other, as setting_spec returns the first match and would never reach a
// second one.
std::vector<SettingSpec> build_rows() {
  const Texts fonts = {"jakarta", "system", "serif", "mono"};
  const Texts sizes = {"small", "medium", "large"};
  const Texts sections = {"questions", "favorites", "conversations", "pages", "archive", "resources"};
  const std::string jev = std::string(jev_web_domain);

  std::vector<SettingSpec> rows;
  rows.push_back(env(text("url"), "ZENIP_URL"));
  rows.push_back(choice("appearance.theme", {"system", "light", "dark"}, "system"));
  rows.push_back(choice("appearance.page_font", fonts, "jakarta"));
  rows.push_back(choice("appearance.chat_font", fonts, "jakarta"));
  rows.push_back(choice("appearance.page_size", sizes, "medium"));
  rows.push_back(choice("appearance.chat_size", sizes, "medium"));
  rows.push_back(choice("appearance.page_width", {"narrow", "medium", "wide"}, "medium"));
  rows.push_back(choice("appearance.motion", {"system", "reduced"}, "system"));
  rows.push_back(boolean("appearance.glossary", true));
  rows.push_back(boolean("appearance.page_progress", false));
  rows.push_back(boolean("appearance.favorite_children", true));
  // The same list serves as default and as allowed items, so by default every section is named, in
  // this order. A section added to the list enters both.
  SettingSpec section_row = row("appearance.sections", SettingKind::sections_list, sections);
  section_row.choices = sections;
  rows.push_back(std::move(section_row));

  rows.push_back(boolean("conversations.auto_send", true));
  rows.push_back(boolean("conversations.auto_resolve", false));
  rows.push_back(boolean("conversations.suggestions", true));
  // The type is written out because SettingDefault has no alternative for a plain int. With the
  // bound below, 10 to 100 is accepted, while 9 and 101 are refused.
  SettingSpec opacity = row("conversations.floating_opacity", SettingKind::bounded_integer, std::uint64_t{60});
  opacity.lower_bound = 10;
  rows.push_back(gate(std::move(opacity), "see_through_floating"));
  rows.push_back(choice("conversations.unread_dot", {"always", "when-agents-done", "never"}, "always"));
  rows.push_back(gate(boolean("conversations.check_ins", true), "wait_conditions"));
  // Kept as text, but check_setting_value takes only three positive whole numbers for this key, so
  // a changed default should keep that form.
  rows.push_back(gate(text("conversations.check_in_minutes", "3 10 30"), "wait_conditions"));

  for (auto& shortcut : shortcut_rows()) rows.push_back(std::move(shortcut));

  // The switch and the choice of agent carry the same notice, since both bear on where the
  // dictation goes.
  rows.push_back(sends(boolean("dictation.cleanup", false), "the agent for clean up"));
  rows.push_back(sends(agent("dictation.cleanup_agent"), "the agent for clean up"));
  rows.push_back(choice("dictation.language", {"de", "en"}, "de"));
  rows.push_back(text("dictation.jira_site"));
  // Names two receivers in one notice; the domain comes from the shared constant, so it reads the
  // same here as in the jev rows.
  rows.push_back(sends(boolean("dictation.learn", false), "the agent for clean up and " + jev));
  rows.push_back(sends(env(boolean("dictation.index", false), "ZENIP_INDEX_DICTIONARY"), "the agent for the dictionary"));
  rows.push_back(sends(agent("dictation.index_agent"), "the agent for the dictionary"));

  rows.push_back(choice("git.mode", {"auto", "builtin", "system"}, "auto"));
  rows.push_back(text("git.path"));
  rows.push_back(sends(boolean("github.enabled", false), "GitHub"));
  rows.push_back(sends(boolean("github.chips", true), "GitHub"));
  rows.push_back(sends(boolean("github.pull_requests", true), "GitHub"));
  rows.push_back(sends(boolean("jira.enabled", false), "Atlassian"));
  rows.push_back(text("jira.site"));
  rows.push_back(sends(boolean("jira.chips", true), "Atlassian"));
  rows.push_back(sends(boolean("confluence.enabled", false), "Atlassian"));
  rows.push_back(text("confluence.site"));
  rows.push_back(sends(boolean("gitlab.enabled", false), "GitLab"));
  // Lists have no builder of their own and call row directly. The default is a list of one host,
  // taken from the constant that also fills the empty host field at set-up.
  rows.push_back(row("gitlab.hosts", SettingKind::list, Texts{std::string(public_gitlab_host)}));
  rows.push_back(sends(boolean("linear.enabled", false), "Linear"));
  rows.push_back(sends(boolean("slack.enabled", false), "Slack"));
  rows.push_back(sends(boolean("figma.enabled", false), "Figma"));
  rows.push_back(choice("figma.auth", {"x-figma-token", "bearer"}, "x-figma-token"));
  rows.push_back(text("figma.file"));
  rows.push_back(sends(boolean("jev.enabled", false), jev));
  rows.push_back(sends(boolean("jev.detect", true), jev));
  rows.push_back(boolean("superwhisper.enabled", false));
  rows.push_back(env(text("superwhisper.recordings", "~/Documents/superwhisper/recordings"), "ZENIP_SUPERWHISPER_DIR"));
  rows.push_back(boolean("herdr.enabled", false));
  rows.push_back(text("herdr.path"));
  rows.push_back(boolean("editors.enabled", false));
  rows.push_back(text("editors.default"));
  rows.push_back(choice("plugins.book", {"ask", "always", "never"}, "ask"));
  // An empty list is a default in its own right, unlike the std::monostate of a row without one.
  rows.push_back(row("plugins.trusted", SettingKind::list, Texts{}));

  rows.push_back(env(integer("server.port", 4488), "ZENIP_PORT"));
  rows.push_back(env(boolean("server.open_browser", true), "ZENIP_NO_BROWSER"));
  rows.push_back(boolean("server.start_at_login", false));
  rows.push_back(sends(boolean("privacy.link_previews", true), "the web pages links lead to"));
  rows.push_back(sends(choice("privacy.external_images", {"load", "ask", "block"}, "load"), "the hosts of images in pages"));
  rows.push_back(env(text("developer.log", "info"), "ZENIP_LOG"));
  rows.push_back(env(integer("developer.permission_wait", 86400), "ZENIP_PERMISSION_WAIT"));
  rows.push_back(env(integer("developer.github_refresh", 300), "ZENIP_GITHUB_REFRESH_MS"));
  rows.push_back(env(boolean("developer.desktop", true), "ZENIP_NO_DESKTOP"));
  return rows;
}

}  // namespace

// The static is initialised once even when several threads make the first call.
std::span<const SettingSpec> builtin_settings() {
  static const std::vector<SettingSpec> rows = build_rows();
  return rows;
}

// Compares keys one by one, built-in rows before flag rows, and returns null when none matches.
// Commands of agents have no row, so callers must recognise such keys before asking here. The
// pointer leads into a static table; callers must not free it.
const SettingSpec* setting_spec(std::string_view key) {
  for (const auto& spec : builtin_settings()) {
    if (spec.key == key) return &spec;
  }
  for (const auto& spec : flag_settings()) {
    if (spec.key == key) return &spec;
  }
  return nullptr;
}

std::span<const SettingSpec> flag_settings() {
  // Copies name and default of each flag once, at the first call. A flag named x gives the key
  // flags.x.
  static const std::vector<SettingSpec> rows = [] {
    std::vector<SettingSpec> built;
    for (const auto& flag : flags::flags()) {
      SettingSpec spec;
      spec.kind = SettingKind::boolean;
      spec.key = fmt::format("flags.{}", flag.name);
      spec.default_value = flag.default_value;
      built.push_back(std::move(spec));
    }
    return built;
  }();
  return rows;
}


}  // namespace zenip::settings
