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
  table.add("page.create", page_method(&pages::handle_page_create));
  table.add("page.create_undo", page_method(&pages::handle_page_create_undo));
  table.add("page.template", page_method(&pages::handle_page_template));
  table.add("page.subpage", page_method(&pages::handle_page_subpage));
  table.add("page.subpage_undo", page_method(&pages::handle_page_subpage_undo));
  table.add("page.browse", page_method(&pages::handle_page_browse));
  table.add("page.archive", page_method(&pages::handle_page_archive));
  table.add("page.restore", page_method(&pages::handle_page_restore));
  table.add("page.delete", page_method(&pages::handle_page_delete));
  table.add("page.undelete", page_method(&pages::handle_page_undelete));
  table.add("page.facts", page_method(&pages::handle_page_facts));
  table.add("page.move", page_method(&pages::handle_page_move));
  table.add("page.title", page_method(&pages::handle_page_title));
  table.add("page.rename_file", page_method(&pages::handle_page_rename_file));
  table.add("page.favorite", page_method(&pages::handle_page_favorite));
  table.add("favorites.order", page_method(&pages::handle_favorites_order));
  table.add("section.move", page_method(&pages::handle_section_move));
  table.add("page.link", page_method(&pages::handle_page_link));
  table.add("page.unlink", page_method(&pages::handle_page_unlink));
  table.add("page.reveal", pool_method<model::PageTargetParams>(FailureCode::invalid_request, &page_reveal));
}

}  // namespace zenip::server::api
