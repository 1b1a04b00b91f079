// The permission family: `permission.ask` files an agent tool's request and waits for
// the decision as a coroutine; `permission.list` lists a session's open requests;
// `permission.decide` is the human's answer (human-only, refused on the socket);
// `permission.withdraw` is the hook taking its request back.
#include <boost/asio/awaitable.hpp>
#include <fmt/format.h>

// GCC 12 takes the frame of a coroutine that awaits two other coroutines for one made
// by a different allocator; Asio allocates and frees it with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "model/permissions/permission_params.hpp"
#include "model/permissions/permission_results.hpp"
#include "server/api/answer.hpp"
#include "server/permissions/unmatched_hooks.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/permissions/file_on_pool.hpp"
#include "server/permissions/requests.hpp"
#include "server/permissions/wait.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/state/server_state.hpp"
#include "server/sessions/sessions.hpp"

namespace zenip::server::api {

namespace {

// The answer once the wait ended: `handled` false also when the caller went away
// (nobody reads it then).
json::value ask_answer(std::optional<model::PermissionRequest> decided) {
  const bool handled = decided.has_value();
  return write_entry_result<methods::permission_ask>(model::PermissionAskResult{handled, std::move(decided)});
}

async::Task<json::value> permission_ask(Call& call) {
  auto ask = permissions::prepare_ask(read_params<model::PermissionAskParams>(call.params));
  auto state = call.state;
  std::optional<permissions::FiledRequest> filed = co_await permissions::file_request_on_pool(call, ask);
  if (!filed) {
    const std::string what = ask.summary ? fmt::format("{} `{}`", ask.tool, *ask.summary) : ask.tool;
    note_unmatched_hook(*state, "permission-request", ask.caller, what);
    co_return ask_answer(std::nullopt);
  }
  auto decided = co_await permissions::wait_for_permission_decision(state, std::move(*filed), call.caller_gone);
  co_return ask_answer(std::move(decided));
}

async::Task<json::value> permission_list(Call& call) {
  auto params = read_params<model::PermissionListParams>(call.params);
  auto state = call.state;
  // No session to list is a thing not found, whichever way it was looked for.
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&] {
    std::optional<std::string> session_id;
    if (!params.session) session_id = session_of_agent(*state, params.caller);
    if (!session_id) session_id = resolve_session_target(*state, params.session);
    return write_entry_result<methods::permission_list>(
        model::PermissionListResult{permissions::handle_permission_list(*state, *session_id)});
  });
}

async::Task<json::value> permission_decide(Call& call) {
  auto params = read_params<model::PermissionDecideParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
    return write_entry_result<methods::permission_decide>(model::PermissionRequestResult{
        permissions::handle_permission_decide(*state, params.id, params.option, params.message)});
  });
}

async::Task<json::value> permission_withdraw(Call& call) {
  auto params = read_params<model::WithdrawParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(
      call, FailureCode::invalid_request,
      [&] {
        return write_entry_result<methods::permission_withdraw>(
            model::PermissionRequestResult{permissions::handle_permission_withdraw(*state, params.key)});
      });
}

}  // namespace

void add_permission_methods(MethodTable& table) {
  table.add(methods::permission_ask, permission_ask);
  table.add(methods::permission_list, permission_list);
  table.add(methods::permission_decide, permission_decide);
  table.add(methods::permission_withdraw, permission_withdraw);
}

}  // namespace zenip::server::api
