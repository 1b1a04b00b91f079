// The folder methods: each reads its record, runs its step on the blocking pool (they
// move and write files) and answers its result; a failure answers `invalid_request`
// with the step's sentence.
#include <boost/asio/awaitable.hpp>

#include "model/pages/folder_params.hpp"
#include "server/api/pool_method.hpp"
#include "server/api/families.hpp"
#include "server/folders/folder_undo.hpp"
#include "server/folders/folders.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

void add_folder_methods(MethodTable& table) {
  using namespace model;
  table.add(methods::folder_create, pool_record<methods::folder_create, folders::handle_folder_create>());
  table.add(methods::folder_title, pool_record<methods::folder_title, folders::handle_folder_title>());
  table.add(methods::folder_facts, pool_record<methods::folder_facts, folders::handle_folder_facts>());
  table.add(methods::folder_move, pool_record<methods::folder_move, folders::handle_folder_move>());
  table.add(methods::folder_undo, pool_record<methods::folder_undo, folders::handle_folder_undo>());
  table.add(methods::folder_archive, pool_record<methods::folder_archive, folders::handle_folder_archive>());
  table.add(methods::folder_restore, pool_record<methods::folder_restore, folders::handle_folder_restore>());
  table.add(methods::folder_delete, pool_record<methods::folder_delete, folders::handle_folder_delete>());
  table.add(methods::folder_delete_archived, pool_record<methods::folder_delete_archived, folders::handle_folder_delete_archived>());
  table.add(methods::folder_rename_dir, pool_record<methods::folder_rename_dir, folders::handle_folder_rename_dir>());
  table.add(methods::folder_favorite, pool_record<methods::folder_favorite, folders::handle_folder_favorite>());
}

}  // namespace zenip::server::api
