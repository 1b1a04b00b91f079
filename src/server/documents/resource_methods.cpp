// The resource methods: `resource.open`, `resource.text`, `resource.write` and
// `resource.edit`. Each reads its record and runs its operation on the blocking pool
// (they read and write files); a failure answers `invalid_request`.
#include <boost/asio/awaitable.hpp>

#include "model/resource_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/documents/resources.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

// Runs `answer(state, params)` for the record `Params` on the pool.
template <class Params, class Fn>
Handler resource_method(Fn answer) {
  return [answer](Call& call) -> async::Task<json::value> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] { return answer(*state, params); });
  };
}

}  // namespace

void add_resource_methods(MethodTable& table) {
  table.add(methods::resource_open, resource_method<model::ResourceTargetParams>([](ServerState& state, const auto& params) {
              return json::value(json::object{{"file", handle_resource_open(state, params).string()}});
            }));
  table.add(methods::resource_text, resource_method<model::ResourceTargetParams>([](ServerState& state, const auto& params) {
              return write_result(handle_resource_text(state, params));
            }));
  table.add(methods::resource_write, resource_method<model::ResourceWriteParams>([](ServerState& state, const auto& params) {
              return write_result(handle_resource_write(state, params));
            }));
  table.add(methods::resource_edit, resource_method<model::ResourceEditParams>([](ServerState& state, const auto& params) {
              handle_resource_edit(state, params);
              return json::value(json::object());
            }));
}

}  // namespace zenip::server::api
