// The folder methods: `folder.undo` takes a step of the page list back. It moves and
// writes page files, so it runs on the blocking pool; a failure answers
// `invalid_request` with the step's sentence.
#include <boost/asio/awaitable.hpp>

#include "model/folder_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/folders/folder_undo.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

void add_folder_methods(MethodTable& table) {
  table.add("folder.undo", [](Call& call) -> async::Task<json::value> {
    auto params = read_params<model::FolderUndoParams>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                      [&] { return write_result(folders::handle_folder_undo(*state, params)); });
  });
}

}  // namespace zenip::server::api
