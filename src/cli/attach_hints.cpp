#include "cli/attach_hints.hpp"

#include <fmt/format.h>

#include "agent/herdr_availability.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "integrations/hooks.hpp"

namespace zenip::cli {
namespace {

struct ToolHooks {
  std::string_view kind;   // as herdr names the agent tool
  std::string_view label;  // as the tool names itself, when herdr cannot say
  std::string_view what;
  integrations::Agent agent;
  std::string_view install;
};

constexpr ToolHooks tool_hooks[] = {
    {"claude", "Claude Code", "Claude Code's hooks are", integrations::Agent::claude, "zenip integration install claude"},
    {"opencode", "opencode", "opencode's plugin is", integrations::Agent::opencode, "zenip integration install opencode"},
};

bool is_tool(const model::AgentIdentity& identity, const ToolHooks& tool) {
  if (identity.kind) return text::equals_ascii_caseless(*identity.kind, tool.kind);
  return identity.label == tool.label;
}

std::optional<std::string> hooks_hint(const model::AgentIdentity& identity) {
  for (const ToolHooks& tool : tool_hooks) {
    if (!is_tool(identity, tool)) continue;
    if (integrations::hooks_installed(tool.agent)) return std::nullopt;
    return fmt::format(
        "{} not installed: `{}`. They bring your permission requests and questions into the human's pages; "
        "without them the human sees them only in this terminal.\n",
        tool.what, tool.install);
  }
  return std::nullopt;
}

void add_hints(const model::AgentIdentity& identity, std::vector<std::string>& hints) {
  if (auto reason = ::zenip::agent::herdr_unavailable_reason()) {
    hints.push_back(fmt::format(
        "{}. You are attached, but what the human writes waits until herdr can be run, then comes into this "
        "pane.\n",
        *reason));
  }
  if (auto hooks = hooks_hint(identity)) hints.push_back(*hooks);
}

std::string unpushed_attach_line(const std::optional<std::string>& session) {
  const std::string wait = session ? fmt::format("zenip wait --session {}", *session) : std::string("zenip wait");
  return fmt::format(
      "You run outside herdr, so zenip cannot push to you: wait for the human with `{}`, and wait again after every "
      "answer.\n",
      wait);
}

}  // namespace

std::vector<std::string> attach_hints(const model::AgentIdentity& identity) {
  std::vector<std::string> hints;
  try {
    add_hints(identity, hints);
  } catch (const Error&) {
    // A hint that cannot be worked out is left out: the attach itself holds.
  }
  return hints;
}

std::vector<std::string> unpushed_attach_hints(const model::AgentIdentity& identity,
                                               const std::optional<std::string>& session) {
  std::vector<std::string> hints{unpushed_attach_line(session)};
  try {
    if (auto hooks = hooks_hint(identity)) hints.push_back(*hooks);
  } catch (const Error&) {
    // as above: the attach holds
  }
  return hints;
}

}  // namespace zenip::cli
