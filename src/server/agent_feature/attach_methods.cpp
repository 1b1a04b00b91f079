// The session methods about its agents: attaching (`session.attach`), detaching
// (`session.detach`) and reporting what an agent works on (`session.activity`).
// Finding the session answers `not_found`; a failed attach `invalid_request`.
#include <boost/asio/awaitable.hpp>

#include "model/agents/agent_params.hpp"
#include "model/sessions/session_results.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/sessions/activity.hpp"
#include "server/agent_feature/attach.hpp"
#include "server/state/clock.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

async::Task<json::value> session_attach(Call& call) {
  auto params = read_params<model::SessionAttachParams>(call.params);
  auto state = call.state;
  // The timestamp is taken before the work queues for the pool, so time spent waiting for a pool
  // thread doesn't shift the moment of attaching.
  const AttachRequest attach = attach_request(params, server_now());
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    std::string session_id;
    try {
      // The pool call below reports a plain failure as `invalid_request`, so a failed lookup has
      // to become `not_found` here. The converted error carries a body, which run_on_pool and the
      // dispatcher both pass on unchanged.
      session_id = resolve_session_target(*state, params.target);
    } catch (const Error& failure) {
      throw not_found_error(failure);
    }
    return write_entry_result<methods::session_attach>(handle_session_attach(*state, session_id, attach));
  });
}

async::Task<json::value> session_detach(Call& call) {
  auto params = read_params<model::DetachParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&]() -> json::value {
    // Both steps run under the `not_found` code, so a plain Error from finding the session or from
    // ending the agent is answered alike; one that carries its own body keeps its code.
    const std::string session_id = detach_session(*state, params);
    return write_entry_result<methods::session_detach>(handle_session_detach(*state, session_id, params.name, params.agent));
  });
}

async::Task<json::value> session_activity_method(Call& call) {
  auto params = read_params<model::ActivityParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found,
                                    [&] { return write_entry_result<methods::session_activity>(session_activity(*state, params)); });
}

}  // namespace

// method_table() builds this function's name from a family line, so renaming one means renaming
// the other. The handlers are coroutines and therefore go in through `add`; a second row for the
// same method throws std::logic_error.
void add_session_agent_methods(MethodTable& table) {
  table.add(methods::session_attach, session_attach);
  table.add(methods::session_detach, session_detach);
  table.add(methods::session_activity, session_activity_method);
}

}  // namespace zenip::server::api
