// `agent.start`: a new agent of an installed product in a new herdr tab of the lead's
// workspace, registered as the lead's delegate.
#include <boost/json.hpp>

#include "agent/herdr.hpp"
#include "agent/herdr_run.hpp"
#include "core/error.hpp"
#include "server/agent_feature/agent_register.hpp"
#include "server/agent_feature/agent_settings.hpp"
#include "server/control/agent_control.hpp"
#include "server/control/capabilities.hpp"
#include "server/control/catalog.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"
#include "server/state/lookups.hpp"

namespace zenip::server::control {
namespace {

// Returns a reference into `session`, which must outlive it. A lead that has left is passed over,
// so a later active one can be found.
const model::Collaborator& session_lead(const model::Session& session) {
  for (const auto& c : session.collaborators) {
    if (c.role == model::Role::lead && !c.left_at) return c;
  }
  throw Error("the session has no lead, whose workspace a new agent would join");
}

// Builds what follows "--" on herdr's command line. For products other than Claude only the model
// is passed here; start_agent types opencode's effort into the pane after the start.
std::vector<std::string> tool_arguments(const model::AgentStartParams& params) {
  std::vector<std::string> args;
  if (params.product == "claude") {
    if (params.model) args.insert(args.end(), {"--model", *params.model});
    if (params.effort) args.insert(args.end(), {"--effort", *params.effort});
    if (params.permission) {
      const std::string& mode = *params.permission;
      // Full access takes two flags: this one and `--permission-mode bypassPermissions` from the
      // mapping below.
      if (mode == "full") args.push_back("--allow-dangerously-skip-permissions");
      // "supervised" has no branch of its own and becomes "manual", as does any text not named
      // here.
      std::string mapped = mode == "auto" ? "auto" : mode == "plan" ? "plan" : mode == "full" ? "bypassPermissions"
                           : mode == "edits"                        ? "acceptEdits"
                                                                    : "manual";
      args.insert(args.end(), {"--permission-mode", mapped});
    }
  } else if (params.model) {
    args.insert(args.end(), {"-m", *params.model});
  }
  return args;
}

// Expects an answer shaped like {"result":{"root_pane":{"pane_id":"..."}}}. Text that is not JSON,
// a missing path and an id that is no string all end in the one error at the bottom, while an
// error from run_herdr itself passes through unchanged.
std::string new_tab_pane(const std::string& workspace, const std::filesystem::path& folder, const std::string& name) {
  const std::string answer =
      agent::run_herdr({"tab", "create", "--workspace", workspace, "--cwd", folder.string(), "--label", name});
  try {
    json::value value = json::parse(answer);
    boost::system::error_code ec;
    const json::value* pane = value.find_pointer("/result/root_pane/pane_id", ec);
    if (pane != nullptr && pane->is_string()) return std::string(pane->get_string());
  } catch (const std::exception&) {
    // not JSON: no pane
  }
  throw Error("herdr made no pane for " + name);
}

}  // namespace

// All refusals come before new_tab_pane, the first step that creates something in herdr. The agent
// is registered only once it runs, because its identity is read from its pane.
std::string start_agent(ServerState& state, const std::string& session_id, const model::AgentStartParams& params) {
  const std::optional<std::string> by = caller_agent_name(state, session_id, params.caller);
  if (params.permission == "full" && by) throw Error("Only the human gives an agent full access.");
  auto session = session_by_id(state, session_id);
  if (!session) throw Error("unknown session");
  const model::Collaborator lead = session_lead(*session);
  const auto lead_pane = agent_pane(lead);
  if (!lead_pane) throw Error("the lead runs in no herdr pane");
  // The workspace is the part before the first ":", so "w1:p2" gives "w1". Without a colon, find
  // returns npos and the whole text is used.
  const std::string workspace = lead_pane->substr(0, lead_pane->find(':'));
  if (!lead.agent.cwd) throw Error("zenip does not know the lead's folder");
  // Has to precede catalog_products, which reads the same catalog.
  ensure_catalog_loaded(state.features().agent_catalog);
  const auto products = catalog_products(state.features().agent_catalog).products;
  if (std::none_of(products.begin(), products.end(), [&](const Product& p) { return p.id == params.product; })) {
    throw Error(params.product + " is not installed here, or zenip cannot start it");
  }
  // One name serves as the tab's label, herdr's agent name and the name in the session, so it is
  // settled before the tab exists.
  const std::string name = free_agent_name(state, session_id, params.product);
  const std::string pane = new_tab_pane(workspace, *lead.agent.cwd, name);
  // Everything after "--" is meant for the agent tool, not for herdr, so the tool's arguments are
  // appended last.
  std::vector<std::string> start = {"agent", "start", name, "--kind", params.product, "--pane", pane, "--timeout",
                                    "60000", "--"};
  const auto arguments = tool_arguments(params);
  start.insert(start.end(), arguments.begin(), arguments.end());
  try {
    agent::run_herdr(start);
  } catch (const Error& error) {
    // Gets a text of its own because the agent does exist and a person can answer the dialog.
    // Other errors are rethrown as they came.
    if (error.message().find("agent_not_ready") != std::string::npos) {
      throw Error(name + " started, but waits at a dialog in its pane");
    }
    throw;
  }
  model::AgentIdentity identity =
      agent::read_herdr_agent(*state.features().git_choice.current(), pane, params.model, params.effort);
  // Comes before update_agent_record, which addresses the agent by this name.
  handle_agent_add(state, session_id, AgentAdd{name, lead.agent, identity, std::nullopt, params.thread, std::nullopt});
  // tool_arguments passes no effort for opencode, so it is chosen through the tool's own command.
  // "default" needs no typing.
  if (params.product == "opencode" && params.effort && *params.effort != "default") {
    auto held = state.features().pane_locks.lock(pane);  // no push lands in the open picker
    agent::send_text_to_pane(pane, "/variants", *params.effort);
  }
  model::Settings settings{params.model, params.effort, std::nullopt};
  // agent_capabilities reports no permission modes for opencode, so a requested one is not
  // recorded as if it were in force.
  if (params.product != "opencode") settings.permission = params.permission;
  update_agent_record(state, session_id, name, settings, true);
  return name;
}

}  // namespace zenip::server::control
