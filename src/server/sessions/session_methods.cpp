// The session family: create, get, list, the setting methods (brief, title,
// auto_send, auto_resolve, close), and probing and revealing an agent's pane. Lookups
// answer `not_found`, creation `invalid_request`. Each reads config.toml, so it runs on the blocking pool.
#include <boost/asio/awaitable.hpp>
#include <map>

#include "model/conversations/comment_params.hpp"
#include "model/server/server_params.hpp"
#include "model/sessions/session_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/api/frame.hpp"
#include "server/api/pool_method.hpp"
#include "server/sessions/agent_status.hpp"
#include "server/sessions/agent_panes.hpp"
#include "server/sessions/sessions.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

// session.probe and session.reveal: only finding the session fails the request; what
// the transport answers (here: that it cannot be started) is part of the reply.
template <const auto& entry, class Reach>
Handler agent_reach_method(Reach reach) {
  // Builds the handler for one table entry, which fixes both the parameter type and how the result
  // is written. `reach` lives in the closure and not in the coroutine's frame, so the stored
  // handler must outlive every call it has started.
  return [reach](Call& call) -> async::Task<json::value> {
    auto params = read_params<typename std::remove_cvref_t<decltype(entry)>::Params>(call.params);
    auto state = call.state;
    // The inner lambda holds `params` and `state` by reference. Both live in this coroutine's
    // frame, which stays suspended here until the pool has answered.
    co_return co_await answer_on_pool(call, FailureCode::not_found, [&] {
      // An absent target means the only live session; with none or several live this throws and
      // the request fails.
      const std::string session_id = resolve_session_target(*state, params.target);
      return write_entry_result<entry>(reach(*state, session_id, params.name));
    });
  };
}

// Unlike probe and reveal, this needs a target: handle_session_get resolves it by id or name and
// has no fallback to the only live session.
async::Task<json::value> session_get(Call& call) {
  auto params = read_params<model::TargetParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found,
                                    [&] { return write_entry_result<methods::session_get>(handle_session_get(*state, params.target)); });
}

async::Task<json::value> session_list(Call& call) {
  auto params = read_params<model::SessionListParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&] {
    std::vector<model::SessionEntry> list;
    // Each result is moved into its entry, since it holds copies of the session and all its open
    // documents.
    for (auto& session : handle_session_list(*state, params.include_closed)) {
      list.emplace_back(model::ListedSession{std::move(session), std::nullopt});
    }
    // Runs on the finished list, just before it is written. `cursor` and `listeners` are filled
    // from the state of the whole server, so they can change while the session itself does not.
    if (params.known) mark_known(list, *params.known, {"cursor", "listeners"});
    return write_entry_result<methods::session_list>(list);
  });
}

// A setting of a session: its change on the pool, answering the session.
template <const auto& entry, class Change>
Handler setting_method(Change change) {
  // The parameters are read before the work goes to the pool; only the change and the writing of
  // its result run there. `change` gets the state and the parameters and must return the session
  // as it stands afterwards. As above, it lives in the closure, which has to outlast the call.
  return [change](Call& call) -> async::Task<json::value> {
    auto params = read_params<typename std::remove_cvref_t<decltype(entry)>::Params>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, FailureCode::not_found,
                                      [&] { return write_entry_result<entry>(change(*state, params)); });
  };
}

}  // namespace

void add_session_methods(MethodTable& table) {
  // Creation does not go through setting_method, whose failures answer `not_found`: there is no
  // session to look up yet.
  table.add(methods::session_create, pool_record<methods::session_create, handle_session_create>());
  table.add(methods::session_get, session_get);
  table.add(methods::session_list, session_list);
  table.add(methods::session_brief, setting_method<methods::session_brief>([](ServerState& state, const model::BriefParams& p) {
              return handle_session_brief(state, p.target, p.brief);
            }));
  table.add(methods::session_title, setting_method<methods::session_title>([](ServerState& state, const model::TitleParams& p) {
              return handle_session_title(state, p.target, p.title);
            }));
  table.add(methods::session_auto_send, setting_method<methods::session_auto_send>([](ServerState& state, const model::AutoSendParams& p) {
              return handle_session_auto_send(state, p.target, p.on);
            }));
  table.add(methods::session_auto_resolve, setting_method<methods::session_auto_resolve>([](ServerState& state, const model::AutoResolveParams& p) {
              return handle_session_auto_resolve(state, p.target, p.on);
            }));
  // The function passed must take the state, a resolved session id and the optional agent name, in
  // that order.
  table.add(methods::session_probe, agent_reach_method<methods::session_probe>(probe_answer));
  table.add(methods::session_reveal, agent_reach_method<methods::session_reveal>(reveal_agent));
  // Closing fits the same shape as the settings, because session_result also answers for a closed
  // session.
  table.add(methods::session_close, setting_method<methods::session_close>([](ServerState& state, const model::TargetParams& p) {
              return handle_session_close(state, p.target);
            }));
}

}  // namespace zenip::server::api
