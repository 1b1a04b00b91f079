#include "server/control/screen_readers.hpp"

#include <algorithm>
#include <charconv>

#include "core/text.hpp"

namespace zenip::server::control {
namespace {

std::vector<std::string_view> screen_lines(std::string_view screen) {
  return text::split_lines_without_cr(screen);
}

std::string_view trim_start(std::string_view text) {
  std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return {};
  return text.substr(static_cast<std::size_t>(trimmed.data() - text.data()));
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The lowest line that trims to "Select model", or the line count.
std::size_t select_model_line(const std::vector<std::string_view>& lines) {
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (text::trim(lines[i]) == "Select model") return i;
  }
  return lines.size();
}

std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::optional<PickerEntry> picker_entry(std::string_view line) {
  PickerEntry entry;
  line = trim_start(line);
  if (line.starts_with("❯")) {
    entry.selected = true;
    line.remove_prefix(std::string_view("❯").size());
  }
  line = trim_start(line);
  while (line.starts_with("↑") || line.starts_with("↓")) line.remove_prefix(std::string_view("↑").size());
  line = trim_start(line);
  const std::size_t dot = line.find(". ");
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view number = line.substr(0, dot);
  if (number.starts_with('+')) number.remove_prefix(1);
  if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), entry.number);
  if (error != std::errc{}) return std::nullopt;
  std::string_view rest = line.substr(dot + 2);
  rest = rest.substr(0, rest.find("  "));
  if (rest.empty()) return std::nullopt;
  std::string_view name = text::trim(rest);
  while (name.ends_with("✔")) name = text::trim(name.substr(0, name.size() - std::string_view("✔").size()));
  entry.name = std::string(name);
  return entry;
}

}  // namespace

bool is_claude_effort(std::string_view word) {
  return std::find(std::begin(claude_effort_order), std::end(claude_effort_order), word) !=
         std::end(claude_effort_order);
}

std::size_t claude_effort_index(std::string_view effort) {
  auto it = std::find(std::begin(claude_effort_order), std::end(claude_effort_order), effort);
  return it == std::end(claude_effort_order) ? 0 : static_cast<std::size_t>(it - std::begin(claude_effort_order));
}

std::optional<std::string> claude_input_text(std::string_view screen) {
  const auto lines = screen_lines(screen);
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (i == 0 || i + 1 >= lines.size()) continue;
    if (!lines[i].starts_with("❯")) continue;
    if (!trim_start(lines[i - 1]).starts_with("─") || !trim_start(lines[i + 1]).starts_with("─")) continue;
    return std::string(text::trim(lines[i].substr(std::string_view("❯").size())));
  }
  return std::nullopt;
}

std::optional<std::string> claude_command_answer(std::string_view screen, std::string_view command) {
  const auto lines = screen_lines(screen);
  const std::string echo = "❯ " + std::string(command);
  std::size_t at = lines.size();
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (text::trim(lines[i]) == echo) {
      at = i;
      break;
    }
  }
  if (at == lines.size()) return std::nullopt;
  for (std::size_t i = at + 1; i < lines.size(); ++i) {
    if (text::trim(lines[i]).empty()) continue;
    const std::size_t mark = lines[i].find("⎿");
    if (mark == std::string_view::npos) return std::nullopt;
    return std::string(text::trim(lines[i].substr(mark + std::string_view("⎿").size())));
  }
  return std::nullopt;
}

std::string claude_permission_mode(std::string_view screen) {
  for (std::string_view line : screen_lines(screen)) {
    if (!contains(line, "mode on") && !contains(line, "edits on") && !contains(line, "permissions on")) continue;
    if (contains(line, "accept edits on")) return "edits";
    if (contains(line, "plan mode on")) return "plan";
    if (contains(line, "auto mode on")) return "auto";
    if (contains(line, "bypass permissions on")) return "full";
    return "supervised";
  }
  return "supervised";
}

std::optional<std::string> claude_picker_effort(std::string_view screen) {
  const auto lines = screen_lines(screen);
  for (std::size_t i = select_model_line(lines) + 1; i < lines.size(); ++i) {
    const std::size_t at = lines[i].find(" effort");
    if (at == std::string_view::npos) continue;
    std::string_view before = text::trim(lines[i].substr(0, at));
    const std::size_t space = before.find_last_of(" \t");
    std::string word(space == std::string_view::npos ? before : before.substr(space + 1));
    for (char& c : word) c = text::ascii_lower(c);
    if (is_claude_effort(word)) return word;
  }
  return std::nullopt;
}

std::vector<PickerEntry> claude_picker_entries(std::string_view screen) {
  const auto lines = screen_lines(screen);
  std::vector<PickerEntry> entries;
  for (std::size_t i = select_model_line(lines) + 1; i < lines.size(); ++i) {
    if (auto entry = picker_entry(lines[i])) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::optional<std::string> claude_slider_effort(std::string_view screen) {
  const auto lines = screen_lines(screen);
  std::size_t pointer_line = lines.size();
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (contains(lines[i], "▲")) {
      pointer_line = i;
      break;
    }
  }
  if (pointer_line + 1 >= lines.size()) return std::nullopt;
  const std::size_t column = characters(lines[pointer_line].substr(0, lines[pointer_line].find("▲")));
  std::string_view scale = lines[pointer_line + 1];
  std::optional<std::string> found;
  std::size_t at = 0;
  while (at < scale.size()) {
    while (at < scale.size() && (scale[at] == ' ' || scale[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < scale.size() && scale[end] != ' ' && scale[end] != '\t') ++end;
    if (end == at) break;
    std::string_view word = scale.substr(at, end - at);
    if (is_claude_effort(word) && characters(scale.substr(0, at)) <= column) found = std::string(word);
    at = end;
  }
  return found;
}

SwitchDialog claude_switch_dialog(std::string_view screen) {
  if (contains(screen, "A PreModelSwitch hook asked you to confirm")) return SwitchDialog::hook_asks;
  const auto lines = screen_lines(screen);
  const bool yes_line = std::any_of(lines.begin(), lines.end(), [](std::string_view line) {
    return trim_start(line).starts_with("❯ 1. Yes, switch to");
  });
  if (!yes_line) return SwitchDialog::no_dialog;
  if ((contains(screen, "Switch model?") || contains(screen, "Change effort level?")) &&
      contains(screen, "full history gets re-read")) {
    return SwitchDialog::confirm_reread;
  }
  return SwitchDialog::no_dialog;
}

std::optional<OpencodeShown> opencode_model_and_variant(std::string_view screen,
                                                        const std::vector<std::string>& ids,
                                                        const std::vector<std::string>& names,
                                                        const std::vector<std::vector<std::string>>& variants) {
  constexpr std::string_view separator = " · ";
  if (ids.empty()) return std::nullopt;
  for (std::string_view line : screen_lines(screen)) {
    while (true) {
      std::string_view rest = trim_start(line);
      if (rest.starts_with("┃")) rest.remove_prefix(std::string_view("┃").size());
      if (rest.size() == line.size()) break;
      line = rest;
    }
    const std::size_t at = line.find(separator);
    if (at == std::string_view::npos) continue;
    const std::string_view shown = line.substr(at + separator.size());
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (shown.starts_with(names[i]) && (!best || names[i].size() >= names[*best].size())) best = i;
    }
    if (!best) continue;
    std::string effort = "default";
    if (const std::size_t next = shown.find(separator); next != std::string_view::npos) {
      std::string variant(text::trim(shown.substr(next + separator.size())));
      const auto& offered = variants[*best];
      if (std::find(offered.begin(), offered.end(), variant) != offered.end()) effort = variant;
    }
    return OpencodeShown{ids[*best], effort};
  }
  return std::nullopt;
}

bool claude_picker_open(std::string_view screen, std::string_view command) {
  if (command == "/model") {
    const auto lines = screen_lines(screen);
    return select_model_line(lines) < lines.size();
  }
  return contains(screen, "s for this session only");
}

}  // namespace zenip::server::control
