// The agent family: the register of a session's agents (add, list, remove, assign),
// reading an agent's pane (screen), and what agent tools' hooks report (hook,
// unanswered); passing a message on (forward) is a delivery, its row is the pushes'. Each reads its record and runs its operation
// on the blocking pool; finding the session answers `not_found`, the operation's own
// failures the code its row names.
#include <boost/asio/awaitable.hpp>

#include "model/agents/agent_params.hpp"
#include "model/agents/agent_results.hpp"
#include "server/agent_feature/agent_hooks.hpp"
#include "server/agent_feature/agent_register.hpp"
#include "server/agent_feature/agent_threads.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/permissions/requests.hpp"
#include "server/state/server_state.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/sessions/sessions.hpp"

namespace zenip::server::api {
namespace {

// A lookup whose failure answers `not_found` inside a method whose other failures do not.
template <class Lookup>
auto found_or_not_found(Lookup lookup) {
  try {
    return lookup();
  } catch (const Error& failure) {
    if (failure.body()) throw;
    throw not_found_error(failure);
  }
}

async::Task<json::value> agent_add(Call& call) {
  auto params = read_params<model::AgentAddParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    const std::string session_id =
        found_or_not_found([&] { return caller_session(*state, params.session, params.caller); });
    if (params.worktree && params.worktree->is_relative()) throw Error(relative_path_message(params.worktree->string()));
    AgentAdd add{params.name, params.caller, params.agent, params.task, params.thread, std::nullopt};
    if (params.worktree) add.worktree = params.worktree->lexically_normal();
    AgentAdded added = handle_agent_add(*state, session_id, std::move(add));
    for (const auto& c : added.session.session.collaborators) {
      if (!c.left_at && c.name == added.name) {
        return write_entry_result<methods::agent_add>(model::AgentAddResult{added.session.session.name, c});
      }
    }
    throw api_error("internal", "the agent was just added");
  });
}

async::Task<json::value> agent_list(Call& call) {
  auto params = read_params<model::AgentListParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&]() -> json::value {
    const std::string session_id = caller_session(*state, params.session, params.caller);
    std::vector<model::Collaborator> collaborators = handle_agent_list(*state, session_id);
    SessionResult session = handle_session_get(*state, session_id);
    return write_entry_result<methods::agent_list>(
        model::AgentListResult{std::move(session.session.name), std::move(collaborators)});
  });
}

async::Task<json::value> agent_remove(Call& call) {
  auto params = read_params<model::AgentRemoveParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&]() -> json::value {
    const std::string session_id = session_of_agent_name(*state, params.session, params.name);
    handle_agent_remove(*state, session_id, params.name);
    // The agent of that name still active after the removal: none once it has ended.
    return write_entry_result<methods::agent_remove>(
        model::AgentRemoveResult{params.name, active_session_agent(*state, session_id, params.name)});
  });
}

async::Task<json::value> agent_assign(Call& call) {
  auto params = read_params<model::AssignParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    const std::string session_id =
        found_or_not_found([&] { return session_of_agent_name(*state, params.session, params.name); });
    handle_agent_assign(*state, session_id, params.name, params.thread);
    return write_entry_result<methods::agent_assign>(model::AgentAssignResult{params.name, params.thread});
  });
}

async::Task<json::value> agent_screen_method(Call& call) {
  auto params = read_params<model::ScreenParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&]() -> json::value {
    const std::string session_id = resolve_session_target(*state, params.session);
    return write_entry_result<methods::agent_screen>(agent_screen(*state, session_id, params.name));
  });
}

async::Task<json::value> agent_hook_method(Call& call) {
  auto params = read_params<model::HookParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                    [&] { return write_entry_result<methods::agent_hook>(agent_hook(*state, params)); });
}

async::Task<json::value> agent_unanswered(Call& call) {
  auto params = read_params<model::UnansweredParams>(call.params);
  auto state = call.state;
  if (!params.caller.session) params.caller.session = params.session_id;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    // An agent that ends its turn has answered its open permission requests itself.
    permissions::settle_agent_permission_requests(*state, params.caller, std::nullopt, std::nullopt);
    return write_entry_result<methods::agent_unanswered>(handle_agent_unanswered(*state, params.caller));
  });
}

}  // namespace

void add_agent_methods(MethodTable& table) {
  table.add(methods::agent_add, agent_add);
  table.add(methods::agent_list, agent_list);
  table.add(methods::agent_remove, agent_remove);
  table.add(methods::agent_assign, agent_assign);
  table.add(methods::agent_screen, agent_screen_method);
  table.add(methods::agent_hook, agent_hook_method);
  table.add(methods::agent_unanswered, agent_unanswered);
}

}  // namespace zenip::server::api
