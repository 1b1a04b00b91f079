/*
 * Turns an agent identity or a place in line into the words a status line shows. Both overloads
 * end in the pointer version, which tries the label, then looks the kind up in a fixed table, and
 * falls back to "Agent" when neither helps. No state is kept between calls.
 */
#include "waits/status_names.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "core/text.hpp"
#include "render/slug.hpp"

namespace zenip::waits {

std::string agent_display_name(const std::optional<model::AgentIdentity>& agent) {
  // The conditional has a pointer type, so this picks the pointer overload and does not call
  // itself.
  return agent_display_name(agent ? &*agent : nullptr);
}

std::string agent_display_name(const model::AgentIdentity* agent) {
  if (agent == nullptr) return "Agent";
  // Only presence counts here: a label that is set but empty is returned as it is.
  if (agent->label) return *agent->label;
  if (!agent->kind) return "Agent";
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> products{{
      {"amp", "AMP"},
      {"kimi", "Kimi"},
      {"qwen", "QWen"},
      {"cline", "Cline"},
      {"claude", "Claude"},
      {"cursor", "Cursor"},
      {"gemini", "Google Gemini"},
      {"copilot", "GitHub Copilot"},
      {"opencode", "OpenCode"},
      {"windsurf", "Windsurf"},
  }};
  // Kinds are short ASCII words: they are compared without a lower-cased copy; any
  // other text takes the full lower-casing.
  const std::string& given = *agent->kind;
  const bool ascii = std::all_of(given.begin(), given.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    for (const auto& [key, name] : products) {
      if (text::equals_ascii_caseless(given, key)) return std::string(name);
    }
    return "Agent";
  }
  // In Unicode a non-ASCII letter can lower-case to an ASCII one (the Kelvin sign to "k"), so such
  // a kind is not ruled out before this step.
  const std::string kind = render::lower_case_text(given);
  for (const auto& [key, name] : products) {
    if (kind == key) return std::string(name);
  }
  return "Agent";
}

std::string ordinal_word(std::uint64_t n) {
  if (n == 1) return "first";
  if (n == 2) return "2nd";
  if (n == 3) return "3rd";
  return fmt::format("{}th", n);
}

}  // namespace zenip::waits
