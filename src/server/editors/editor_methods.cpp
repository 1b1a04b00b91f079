// The editor methods: `editor.info` names the editor of a project kind, `editor.open`
// opens a file in it. Both read the configuration and start programs, so they run on
// the blocking pool; with the editors off, `editor.info` answers null and
// `editor.open` the error `editors_off`, without reading their parameters.
#include <boost/asio/awaitable.hpp>

#include "model/peek.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/editors/editor_open.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

void add_editor_methods(MethodTable& table) {
  table.add(methods::editor_info, [](Call& call) -> async::Task<json::value> {
    // Only references in the closure: GCC 12 destroys a temporary inside co_await twice.
    const json::value& raw = call.params;
    co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
      if (!editors::editors_on()) return nullptr;
      auto params = read_params<model::EditorInfoParams>(raw);
      return ide::to_json(editors::handle_editor_info(params));
    });
  });
  table.add(methods::editor_open, [](Call& call) -> async::Task<json::value> {
    auto state = call.state;
    const json::value& raw = call.params;
    co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
      if (!editors::editors_on()) {
        throw api_error("editors_off", "the editors are off; set them up under Settings › Editors");
      }
      auto params = read_params<model::EditorOpenParams>(raw);
      return ide::to_json(editors::handle_editor_open(*state, params));
    });
  });
}

}  // namespace zenip::server::api
