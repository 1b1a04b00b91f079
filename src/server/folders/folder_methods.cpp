// The folder methods: each reads its record, runs its step on the blocking pool (they
// move and write files) and answers its result; a failure answers `invalid_request`
// with the step's sentence.
#include <boost/asio/awaitable.hpp>

#include "model/folder_params.hpp"
#include "server/api/pool_method.hpp"
#include "server/api/families.hpp"
#include "server/folders/folder_undo.hpp"
#include "server/folders/folders.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

void add_folder_methods(MethodTable& table) {
  using namespace model;
  table.add(methods::folder_create, pool_record<FolderCreateParams, folders::handle_folder_create>());
  table.add(methods::folder_title, pool_record<FolderTitleParams, folders::handle_folder_title>());
  table.add(methods::folder_facts, pool_record<FolderTargetParams, folders::handle_folder_facts>());
  table.add(methods::folder_move, pool_record<FolderMoveParams, folders::handle_folder_move>());
  table.add(methods::folder_undo, pool_record<FolderUndoParams, folders::handle_folder_undo>());
  table.add(methods::folder_archive, pool_record<FolderTargetParams, folders::handle_folder_archive>());
  table.add(methods::folder_restore, pool_record<FolderTargetParams, folders::handle_folder_restore>());
  table.add(methods::folder_delete, pool_record<FolderTargetParams, folders::handle_folder_delete>());
  table.add(methods::folder_delete_archived, pool_record<FolderTargetParams, folders::handle_folder_delete_archived>());
  table.add(methods::folder_rename_dir, pool_record<FolderNameParams, folders::handle_folder_rename_dir>());
  table.add(methods::folder_favorite, pool_record<FolderFavoriteParams, folders::handle_folder_favorite>());
}

}  // namespace zenip::server::api
