#pragma once
// Readers of what an agent tool shows in its pane, each a pure function of the screen
// text: Claude Code's input field, its answer to a typed command, its permission mode,
// its model picker and effort slider, a switch dialog waiting for confirmation, an open
// picker. The switch polls the pane and decides what to press from them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::server::control {

// The text in the field between the two "─" frames, after "❯", trimmed.
std::optional<std::string> claude_input_text(std::string_view screen);
// The text after "⎿" on the first non-empty line below the lowest echo "❯ <command>".
std::optional<std::string> claude_command_answer(std::string_view screen, std::string_view command);
// supervised, edits, plan, auto or full, from the status line.
std::string claude_permission_mode(std::string_view screen);
// The effort named inside the /model picker.
std::optional<std::string> claude_picker_effort(std::string_view screen);

struct PickerEntry {
  std::uint64_t number = 0;
  std::string name;
  bool selected = false;
  bool operator==(const PickerEntry&) const = default;
};
// The numbered rows below the lowest "Select model".
std::vector<PickerEntry> claude_picker_entries(std::string_view screen);
// The effort word under the slider's "▲".
std::optional<std::string> claude_slider_effort(std::string_view screen);

enum class SwitchDialog { hook_asks, confirm_reread, no_dialog };
SwitchDialog claude_switch_dialog(std::string_view screen);
bool claude_picker_open(std::string_view screen, std::string_view command);

// The model and variant OpenCode's status line shows (a model of `models`, by the
// longest name the text after " · " begins with); the variant "default" unless the
// model lists the one shown.
struct OpencodeShown {
  std::string model;
  std::string effort;
};
std::optional<OpencodeShown> opencode_model_and_variant(std::string_view screen,
                                                        const std::vector<std::string>& ids,
                                                        const std::vector<std::string>& names,
                                                        const std::vector<std::vector<std::string>>& variants);

// The efforts in the slider's order.
inline constexpr std::string_view claude_effort_order[] = {"low", "medium", "high", "xhigh", "max"};
// The index of an effort in that order; an unknown one counts as 0.
std::size_t claude_effort_index(std::string_view effort);
bool is_claude_effort(std::string_view word);

}  // namespace zenip::server::control
