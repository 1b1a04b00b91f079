// The editor methods: `editor.info` names the editor of a project kind, `editor.open`
// opens a file in it. Both read the configuration and start programs, so they run on
// the blocking pool; with the editors off, `editor.info` answers null and
// `editor.open` the error `editors_off`, without reading their parameters.
#include <boost/asio/awaitable.hpp>

#include "model/documents/peek.hpp"
#include "server/api/answer.hpp"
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
      std::optional<model::EditorEntry> editor;
      if (editors::editors_on()) {
        editor = ide::editor_entry(editors::handle_editor_info(read_params<model::EditorInfoParams>(raw)));
      }
      return write_entry_result<methods::editor_info>(editor);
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
      return write_entry_result<methods::editor_open>(ide::editor_entry(editors::handle_editor_open(*state, params)));
    });
  });
}

}  // namespace zenip::server::api
