// The session family: create, get, list, the setting methods (brief, title,
// auto_send, auto_resolve, close), and probing and revealing an agent's pane. Lookups
// answer `not_found`, creation `invalid_request`. Each reads config.toml, so it runs on the blocking pool.
#include <boost/asio/awaitable.hpp>
#include <map>

#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/api/frame.hpp"
#include "server/api/params.hpp"
#include "server/state/server_state.hpp"
#include "server/sessions/agent_panes.hpp"
#include "server/sessions/sessions.hpp"

namespace zenip::server::api {

namespace {

struct SessionListParams {
  bool include_closed = false;
  std::optional<std::map<std::string, std::string>> known;
  bool operator==(const SessionListParams&) const = default;
};
const record::Struct& describe(record::Tag<SessionListParams>) {
  using P = SessionListParams;
  static const record::Struct s = record::structure("SessionListParams", {
      record::field<&P::include_closed>("include_closed", record::defaulted),
      record::field<&P::known>("known"),
  });
  return s;
}

struct BriefParams {
  std::string target;
  std::optional<std::string> brief;
  bool operator==(const BriefParams&) const = default;
};
const record::Struct& describe(record::Tag<BriefParams>) {
  static const record::Struct s = record::structure(
      "BriefParams", {record::field<&BriefParams::target>("target"), record::field<&BriefParams::brief>("brief")});
  return s;
}

struct TitleParams {
  std::string target;
  std::optional<std::string> title;
  bool operator==(const TitleParams&) const = default;
};
const record::Struct& describe(record::Tag<TitleParams>) {
  static const record::Struct s = record::structure(
      "TitleParams", {record::field<&TitleParams::target>("target"), record::field<&TitleParams::title>("title")});
  return s;
}

struct SwitchParams {
  std::string target;
  bool on = false;
  bool operator==(const SwitchParams&) const = default;
};
const record::Struct& describe(record::Tag<SwitchParams>) {
  static const record::Struct s = record::structure(
      "AutoSendParams", {record::field<&SwitchParams::target>("target"), record::field<&SwitchParams::on>("on")});
  return s;
}

struct ProbeParams {
  std::optional<std::string> target;
  std::optional<std::string> name;
  bool operator==(const ProbeParams&) const = default;
};
const record::Struct& describe(record::Tag<ProbeParams>) {
  static const record::Struct s = record::structure(
      "ProbeParams", {record::field<&ProbeParams::target>("target"), record::field<&ProbeParams::name>("name")});
  return s;
}

struct RevealParams {
  std::optional<std::string> target;
  std::optional<std::string> name;
  bool operator==(const RevealParams&) const = default;
};
const record::Struct& describe(record::Tag<RevealParams>) {
  static const record::Struct s = record::structure(
      "RevealParams", {record::field<&RevealParams::target>("target"), record::field<&RevealParams::name>("name")});
  return s;
}

// session.probe and session.reveal: only finding the session fails the request; what
// the transport answers (here: that it cannot be started) is part of the reply.
template <class Params, class Reach>
Handler agent_reach_method(Reach reach) {
  return [reach](Call& call) -> async::Task<json::value> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, FailureCode::not_found, [&] {
      const std::string session_id = resolve_session_target(*state, params.target);
      return reach(*state, session_id, params.name);
    });
  };
}

async::Task<json::value> session_create(Call& call) {
  auto params = read_params<SessionCreateParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                    [&] { return write_result(handle_session_create(*state, params)); });
}

async::Task<json::value> session_get(Call& call) {
  auto params = read_params<TargetParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found,
                                    [&] { return write_result(handle_session_get(*state, params.target)); });
}

async::Task<json::value> session_list(Call& call) {
  auto params = read_params<SessionListParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&] {
    json::value list = write_result(handle_session_list(*state, params.include_closed));
    if (params.known) elide_known_entries(list.as_array(), *params.known, {"cursor", "listeners"});
    return list;
  });
}

template <class Params, class Change>
Handler setting_method(Change change) {
  return [change](Call& call) -> async::Task<json::value> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, FailureCode::not_found,
                                      [&] { return write_result(change(*state, params)); });
  };
}

}  // namespace

void add_session_methods(MethodTable& table) {
  table.add("session.create", session_create);
  table.add("session.get", session_get);
  table.add("session.list", session_list);
  table.add("session.brief", setting_method<BriefParams>([](ServerState& state, const BriefParams& p) {
              return handle_session_brief(state, p.target, p.brief);
            }));
  table.add("session.title", setting_method<TitleParams>([](ServerState& state, const TitleParams& p) {
              return handle_session_title(state, p.target, p.title);
            }));
  table.add("session.auto_send", setting_method<SwitchParams>([](ServerState& state, const SwitchParams& p) {
              return handle_session_auto_send(state, p.target, p.on);
            }));
  table.add("session.auto_resolve", setting_method<SwitchParams>([](ServerState& state, const SwitchParams& p) {
              return handle_session_auto_resolve(state, p.target, p.on);
            }));
  table.add("session.probe", agent_reach_method<ProbeParams>(probe_agent));
  table.add("session.reveal", agent_reach_method<RevealParams>(reveal_agent));
  table.add("session.close", setting_method<TargetParams>([](ServerState& state, const TargetParams& p) {
              return handle_session_close(state, p.target);
            }));
}

}  // namespace zenip::server::api
