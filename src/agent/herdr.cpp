/*
 * Asks herdr about agents and turns its answers into an agent identity or plain pane text. The
 * JSON lookups go through herdr_json, the pane text through its own process run, and both start
 * whatever herdr_command names, so a switched-off integration takes the same way out as a program
 * that is missing. read_herdr_agent builds an identity from scratch for a given pane, while
 * add_herdr_caller_facts lays herdr's facts over an identity that may already be partly filled.
 */
#include "agent/herdr.hpp"

#include <exception>

#include "agent/probe.hpp"
#include "core/home_path.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "agent/detect.hpp"
#include "settings/settings.hpp"

namespace zenip::agent {
namespace {

// The agent object of a `herdr agent get` answer, when there is one.
std::optional<json::object> herdr_agent_object(const std::string& pane) {
  auto answer = herdr_json(herdr_command(), {"agent", "get", pane});
  if (!answer) return std::nullopt;
  boost::system::error_code error;
  // With an error code passed in, a missing path gives a null pointer instead of an exception, so
  // the pointer test alone is enough and the code is not read.
  const json::value* agent = answer->find_pointer("/result/agent", error);
  if (agent == nullptr || !agent->is_object()) return std::nullopt;
  // This hands out a copy, since `answer` and all it holds end with the function.
  return agent->get_object();
}

// herdr's own session value counts whenever it is a string, empty or not.
std::optional<std::string> agent_session_value(const json::object& agent) {
  const json::value* session = agent.if_contains("agent_session");
  if (session == nullptr || !session->is_object()) return std::nullopt;
  const json::value* value = session->get_object().if_contains("value");
  if (value == nullptr || !value->is_string()) return std::nullopt;
  // json_text_field would turn an empty string into nothing, so the value is read by hand here.
  return std::string(value->get_string());
}

// The `label` of the first object of the array at `pointer` whose `id_key` is `id`.
std::optional<std::string> listed_label(const std::vector<std::string>& args, const char* pointer,
                                        std::string_view id_key, const std::string& id) {
  auto answer = herdr_json(herdr_command(), args);
  if (!answer) return std::nullopt;
  boost::system::error_code error;
  const json::value* list = answer->find_pointer(pointer, error);
  if (list == nullptr || !list->is_array()) return std::nullopt;
  for (const json::value& entry : list->get_array()) {
    if (!entry.is_object()) continue;
    const json::value* entry_id = entry.get_object().if_contains(id_key);
    // An entry of another shape is skipped, not taken as the end of the list. The id must be a
    // JSON string: a number 7 does not match "7".
    if (entry_id == nullptr || !entry_id->is_string() || entry_id->get_string() != id) continue;
    // The first match settles the search: when its label is missing or empty the result is
    // nothing, even if a later entry has the same id.
    return json_text_field(entry.get_object(), "label");
  }
  return std::nullopt;
}

}  // namespace

void add_herdr_caller_facts(model::AgentIdentity& identity, bool cwd_known) {
  // An unset variable and any value other than exactly "1" leave the identity untouched.
  if (env_text("HERDR_ENV") != "1") return;
  auto pane = env_text("HERDR_PANE_ID");
  if (!pane) return;
  // Set before herdr is asked, so the pane is known even when `agent get` gives nothing.
  identity.pane = *pane;
  if (auto agent = herdr_agent_object(*pane)) {
    // These four replace a value only when herdr has a non-empty one; otherwise what the identity
    // came with stays.
    if (auto kind = json_text_field(*agent, "agent")) identity.kind = kind;
    if (auto name = json_text_field(*agent, "name")) identity.name = name;
    if (auto status = json_text_field(*agent, "agent_status")) identity.status = status;
    if (auto title = json_text_field(*agent, "terminal_title_stripped")) identity.title = title;
    if (!cwd_known) {
      if (auto cwd = json_text_field(*agent, "cwd")) identity.cwd = std::filesystem::path(*cwd);
    }
    if (!identity.label) identity.label = json_text_field(*agent, "display_agent");
  }
  auto workspace = env_text("HERDR_WORKSPACE_ID");
  // Tabs are listed per workspace, so without a workspace id the tab is not looked up either.
  if (!workspace) return;
  // Unlike the agent fields, workspace and tab take the lookup's result as it is, also when it is
  // nothing. Each lookup is a herdr run of its own: with `agent get` that makes up to three, about
  // 15 s at the default limit of 5 s each.
  identity.workspace = listed_label({"workspace", "list"}, "/result/workspaces", "workspace_id", *workspace);
  if (auto tab = env_text("HERDR_TAB_ID")) {
    identity.tab = listed_label({"tab", "list", "--workspace", *workspace}, "/result/tabs", "tab_id", *tab);
  }
}

std::optional<std::string> herdr_program() {
  // The switch is asked first: a configured path does not count while the integration is off.
  if (!settings::switch_on("herdr.enabled")) return std::nullopt;
  const config::Config config = settings::load_config_or_default();
  if (config.herdr && config.herdr->path) return home_path::expanded(*config.herdr->path);
  return std::string("herdr");
}

std::string herdr_command() { return herdr_program().value_or(std::string(herdr_off_program)); }

std::optional<std::string> herdr_kind_label(std::string_view kind) {
  // The match is exact, so "Claude" or an unknown kind gives nothing and the caller's label stays
  // unset.
  if (kind == "claude") return "Claude Code";
  if (kind == "codex") return "Codex";
  if (kind == "opencode") return "opencode";
  return std::nullopt;
}

model::AgentIdentity read_herdr_agent(const git::GitChoice& git, const std::string& pane,
                                      const std::optional<std::string>& model,
                                      const std::optional<std::string>& effort) {
  model::AgentIdentity identity;
  identity.pane = pane;
  identity.model = model;
  identity.effort = effort;
  auto agent = herdr_agent_object(pane);
  // Without an agent object only pane, model and effort are set, and git is not asked.
  if (!agent) return identity;
  identity.kind = json_text_field(*agent, "agent");
  identity.name = json_text_field(*agent, "name");
  identity.status = json_text_field(*agent, "agent_status");
  identity.title = json_text_field(*agent, "terminal_title_stripped");
  if (auto cwd = json_text_field(*agent, "cwd")) identity.cwd = std::filesystem::path(*cwd);
  identity.label = json_text_field(*agent, "display_agent");
  // Needs the kind read above: an agent of kind "codex" without a display name is labelled
  // "Codex".
  if (!identity.label && identity.kind) identity.label = herdr_kind_label(*identity.kind);
  identity.session = agent_session_value(*agent);
  // Must come after the folder is set, because the branch and repository are looked up from
  // identity.cwd.
  fill_repository(git, identity);
  return identity;
}

std::optional<std::string> read_agent_pane_text(const std::string& pane) {
  process::Command command;
  // The pane id is one argument of its own, not part of a shell line, so it needs no quoting.
  command.argv = {herdr_command(), "agent", "read", pane, "--source", "visible", "--format", "text"};
  command.stdin_mode = process::Stdin::null;
  command.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(pane_read_time_limit);
  try {
    process::Result result = process::run(command);
    if (!result.success()) return std::nullopt;
    // Terminal output may hold broken bytes; replacing them keeps the rest of the pane readable.
    return text::from_utf8_lossy(result.stdout_text);
  } catch (const std::exception&) {
    return std::nullopt;  // off, missing or not startable
  }
}

}  // namespace zenip::agent
