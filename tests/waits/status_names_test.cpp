// How status lines name agents: the label first, else the product of the kind in any
// letter case, else "Agent"; and the ordinal words of places in line.
#include <gtest/gtest.h>

#include "waits/status_names.hpp"

namespace zenip::waits {
namespace {

std::optional<model::AgentIdentity> identity(std::optional<std::string> kind, std::optional<std::string> label = {}) {
  model::AgentIdentity agent;
  agent.kind = std::move(kind);
  agent.label = std::move(label);
  return agent;
}

TEST(AgentDisplayName, LabelThenProductThenAgent) {
  struct Case {
    std::optional<model::AgentIdentity> agent;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "Agent"},
      {identity(std::nullopt), "Agent"},
      {identity("claude", "Claude Code"), "Claude Code"},
      {identity("claude"), "Claude"},
      {identity("CLAUDE"), "Claude"},
      {identity("Gemini"), "Google Gemini"},
      {identity("opencode"), "OpenCode"},
      {identity("claude-code"), "Agent"},
      {identity(""), "Agent"},
      // Beyond ASCII the kind is lower-cased in full: the Kelvin sign is a k.
      {identity("\u212Aimi"), "Kimi"},
      {identity("cl\u00C4ude"), "Agent"},
  };
  for (const auto& c : cases) {
    const std::string kind = c.agent && c.agent->kind ? *c.agent->kind : "none";
    EXPECT_EQ(agent_display_name(c.agent), c.expected) << kind;
    EXPECT_EQ(agent_display_name(c.agent ? &*c.agent : nullptr), c.expected) << kind;
  }
}

TEST(OrdinalWord, FirstThenShortForms) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {1, "first"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {0, "0th"}, {11, "11th"}, {21, "21th"}, {22, "22th"}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(ordinal_word(n), expected) << n;
}

}  // namespace
}  // namespace zenip::waits
