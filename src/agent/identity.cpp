/*
 * Reads the caller's pane and session from the environment and decides from them, or from an
 * `--agent` value, whether and where messages can be pushed. No herdr process is started: the
 * variables are taken at their word. caller_identity feeds the `queue.move` parameters, and
 * attach_pushed judges an identity handed to it.
 */
#include "agent/identity.hpp"

#include <cstdlib>

#include "core/record.hpp"
#include "core/text.hpp"

namespace zenip::agent {
namespace {

// A variable counts as set only when its value is valid text; an empty value is set.
std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !text::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

// An unset variable is an empty optional, which compares unequal to "1".
bool inside_herdr() { return env_value("HERDR_ENV") == "1"; }

std::optional<std::string> non_empty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

json::value text_or_null(const std::optional<std::string>& text) {
  // Nothing becomes a JSON null, but an empty string stays an empty string.
  if (!text) return nullptr;
  return json::value(*text);
}

}  // namespace

model::AgentIdentity caller_identity() {
  model::AgentIdentity identity;
  // Outside herdr a pane id left in the environment is ignored.
  if (inside_herdr()) identity.pane = non_empty(env_value("HERDR_PANE_ID"));
  identity.session = non_empty(env_value("CLAUDE_CODE_SESSION_ID"));
  return identity;
}

bool names_herdr_pane(std::string_view agent) { return agent.find(':') != std::string_view::npos; }

bool attach_pushed(std::string_view agent, const model::AgentIdentity& agent_info) {
  // "w1:p7" is pushed to whatever the identity says; "7" only when the identity's pane is "7" too.
  // The check for an empty pane keeps an empty agent value from matching it.
  return names_herdr_pane(agent) || (agent_info.pane && !agent_info.pane->empty() && *agent_info.pane == agent);
}

std::expected<std::string, std::string> herdr_pane_for_attach() {
  if (!inside_herdr()) {
    return std::unexpected(
        "not running inside herdr, so there is nothing to push to. Pass --agent explicitly, or use `zenip wait` "
        "instead");
  }
  auto pane = env_value("HERDR_PANE_ID");
  if (!pane) return std::unexpected("HERDR_PANE_ID is not set, pass --agent explicitly");
  return *pane;
}

json::object queue_move_params(const std::string& action, const std::string& name,
                               const std::optional<std::string>& session, const std::optional<std::string>& as,
                               const std::optional<std::string>& thread) {
  json::object params;
  params["action"] = action;
  // Optional parameters are written even when not given, so the object has the same keys on each
  // call.
  params["name"] = name;
  params["session"] = text_or_null(session);
  params["as"] = text_or_null(as);
  params["thread"] = text_or_null(thread);
  params["caller"] = record::to_value(caller_identity());
  return params;
}

}  // namespace zenip::agent
