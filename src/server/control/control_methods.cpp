// The agent control family: starting an agent beside the lead (agent.start), stopping
// or switching one (agent.control), what can be switched (agent.controls) and the
// agent tools installed (agent.products). Finding the session answers `not_found`;
// the procedures' own failures `invalid_request`.
#include <boost/asio/awaitable.hpp>

#include "model/agents/control_params.hpp"
#include "server/agent_feature/agent_register.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/async/runtime.hpp"
#include "server/control/agent_control.hpp"
#include "server/control/catalog.hpp"
#include "server/features.hpp"
#include "server/sessions/agent_status.hpp"
#include "server/state/server_state.hpp"
#include "server/sessions/sessions.hpp"

namespace zenip::server::api {
namespace {

template <class Lookup>
auto lookup_or_not_found(Lookup lookup) {
  try {
    return lookup();
  } catch (const Error& failure) {
    if (failure.body()) throw;
    throw not_found_error(failure);
  }
}

async::Task<json::value> agent_control(Call& call) {
  auto params = read_params<model::ControlParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    const std::string session_id =
        lookup_or_not_found([&] { return session_of_agent_name(*state, params.session, params.name); });
    return write_entry_result<methods::agent_control>(control::handle_agent_control_request(*state, session_id, params));
  });
}

async::Task<void> probe_agent(std::shared_ptr<ServerState> state, async::Runtime* runtime, std::string session_id,
                              std::string name) {
  // Named: a temporary inside the co_await would be destroyed twice by GCC 12.
  std::function<void()> probe = [state, session_id, name] {
    agent_status_from_transport(*state, session_id, name);
  };
  auto probing = runtime->run_blocking(probe);
  co_await std::move(probing);
}

async::Task<json::value> agent_controls(Call& call) {
  auto params = read_params<model::ControlsParams>(call.params);
  auto state = call.state;
  async::Runtime* runtime = call.runtime;
  const control::BackgroundProbe in_background = [state, runtime](const std::string& session_id,
                                                                  const std::string& name) {
    runtime->spawn(probe_agent(state, runtime, session_id, name), "a probe of an agent");
  };
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&]() -> json::value {
    const std::string session_id = session_of_agent_name(*state, params.session, params.name);
    return write_entry_result<methods::agent_controls>(
        control::agent_controls(*state, session_id, params.name, in_background));
  });
}

async::Task<json::value> agent_start(Call& call) {
  auto params = read_params<model::AgentStartParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    const std::string session_id = lookup_or_not_found([&] { return resolve_session_target(*state, params.session); });
    return write_entry_result<methods::agent_start>(model::AgentStartResult{control::start_agent(*state, session_id, params)});
  });
}

async::Task<void> refresh_in_background(std::shared_ptr<ServerState> state, async::Runtime* runtime) {
  // Named: a temporary inside the co_await would be destroyed twice by GCC 12.
  std::function<void()> refresh = [state] { control::refresh_catalog(state->features().agent_catalog); };
  auto refreshing = runtime->run_blocking(refresh);
  co_await std::move(refreshing);
}

async::Task<json::value> agent_products(Call& call) {
  auto params = read_params<model::ProductsParams>(call.params);
  if (params.wait) {
    // Named, as is the wait: GCC 12 destroys a temporary inside the co_await twice, and
    // this one's copy of the state was released once too often (the server's end then
    // freed the state while it was still held, and aborted).
    auto load = [state = call.state]() -> json::value {
      control::ensure_catalog_loaded(state->features().agent_catalog);
      return write_entry_result<methods::agent_products>(
          model::ProductsResult{control::catalog_products(state->features().agent_catalog).products, true});
    };
    auto answering = answer_on_pool(call, FailureCode::invalid_request, std::move(load));
    co_return co_await std::move(answering);
  }
  control::CatalogAnswer answer = control::catalog_products(call.state->features().agent_catalog);
  if (answer.wants_refresh) {
    // Gathered in the background; this answer does not wait for it.
    call.runtime->spawn(refresh_in_background(call.state, call.runtime), "an agent catalog refresh");
  }
  co_return write_entry_result<methods::agent_products>(model::ProductsResult{std::move(answer.products), answer.ready});
}

}  // namespace

void add_agent_control_methods(MethodTable& table) {
  table.add(methods::agent_control, agent_control);
  table.add(methods::agent_controls, agent_controls);
  table.add(methods::agent_start, agent_start);
  table.add(methods::agent_products, agent_products);
}

}  // namespace zenip::server::api
