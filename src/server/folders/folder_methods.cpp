// The folder methods: each reads its record, runs its step on the blocking pool (they
// move and write files) and answers its result; a failure answers `invalid_request`
// with the step's sentence.
#include <boost/asio/awaitable.hpp>

#include "model/folder_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/folders/folder_undo.hpp"
#include "server/folders/folders.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

// One row: `Params` read, `handler` called on the pool, its result written.
template <class Params, auto handler>
void add_folder_row(MethodTable& table, const methods::Method& method) {
  table.add(method, [](Call& call) -> async::Task<json::value> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                      [&] { return write_result(handler(*state, params)); });
  });
}

}  // namespace

void add_folder_methods(MethodTable& table) {
  using namespace model;
  add_folder_row<FolderCreateParams, folders::handle_folder_create>(table, methods::folder_create);
  add_folder_row<FolderTitleParams, folders::handle_folder_title>(table, methods::folder_title);
  add_folder_row<FolderTargetParams, folders::handle_folder_facts>(table, methods::folder_facts);
  add_folder_row<FolderMoveParams, folders::handle_folder_move>(table, methods::folder_move);
  add_folder_row<FolderUndoParams, folders::handle_folder_undo>(table, methods::folder_undo);
  add_folder_row<FolderTargetParams, folders::handle_folder_archive>(table, methods::folder_archive);
  add_folder_row<FolderTargetParams, folders::handle_folder_restore>(table, methods::folder_restore);
  add_folder_row<FolderTargetParams, folders::handle_folder_delete>(table, methods::folder_delete);
  add_folder_row<FolderTargetParams, folders::handle_folder_delete_archived>(table, methods::folder_delete_archived);
  add_folder_row<FolderNameParams, folders::handle_folder_rename_dir>(table, methods::folder_rename_dir);
  add_folder_row<FolderFavoriteParams, folders::handle_folder_favorite>(table, methods::folder_favorite);
}

}  // namespace zenip::server::api
