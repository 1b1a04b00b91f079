// The page methods: making, taking away and bringing back pages, moving and naming
// them, favourites and the place of a folder. Each reads its record,
// runs its operation on the blocking pool (they read and move files) and writes the
// result; a failure answers `invalid_request` with the operation's sentence.
#include <boost/asio/awaitable.hpp>

#include "model/page_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/api/pool_method.hpp"
#include "server/pages/pages.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

// A page method: its operation on the pool, its result record written.
template <class Params, class Result>
Handler page_method(Result (*operation)(ServerState&, const Params&)) {
  return pool_method<Params>(FailureCode::invalid_request, [operation](ServerState& state, const Params& params) {
    return write_result(operation(state, params));
  });
}

json::value page_reveal(ServerState& state, const model::PageTargetParams& params) {
  return json::object{{"file", pages::handle_page_reveal(state, params).string()}};
}

}  // namespace

void add_page_methods(MethodTable& table) {
  table.add(methods::page_create, page_method(&pages::handle_page_create));
  table.add(methods::page_create_undo, page_method(&pages::handle_page_create_undo));
  table.add(methods::page_template, page_method(&pages::handle_page_template));
  table.add(methods::page_subpage, page_method(&pages::handle_page_subpage));
  table.add(methods::page_subpage_undo, page_method(&pages::handle_page_subpage_undo));
  table.add(methods::page_browse, page_method(&pages::handle_page_browse));
  table.add(methods::page_archive, page_method(&pages::handle_page_archive));
  table.add(methods::page_restore, page_method(&pages::handle_page_restore));
  table.add(methods::page_delete, page_method(&pages::handle_page_delete));
  table.add(methods::page_undelete, page_method(&pages::handle_page_undelete));
  table.add(methods::page_facts, page_method(&pages::handle_page_facts));
  table.add(methods::page_move, page_method(&pages::handle_page_move));
  table.add(methods::page_title, page_method(&pages::handle_page_title));
  table.add(methods::page_rename_file, page_method(&pages::handle_page_rename_file));
  table.add(methods::page_favorite, page_method(&pages::handle_page_favorite));
  table.add(methods::favorites_order, page_method(&pages::handle_favorites_order));
  table.add(methods::section_move, page_method(&pages::handle_section_move));
  table.add(methods::page_link, page_method(&pages::handle_page_link));
  table.add(methods::page_unlink, page_method(&pages::handle_page_unlink));
  table.add(methods::page_reveal, pool_method<model::PageTargetParams>(FailureCode::invalid_request, &page_reveal));
}

}  // namespace zenip::server::api
