// The page methods: making, taking away and bringing back pages, moving and naming
// them, favourites and the place of a folder. Each reads its record,
// runs its operation on the blocking pool (they read and move files) and writes the
// result; a failure answers `invalid_request` with the operation's sentence.
#include <boost/asio/awaitable.hpp>
#include <type_traits>

#include "model/pages/page_params.hpp"
#include "model/documents/revealed_file.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/api/pool_method.hpp"
#include "server/pages/pages.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

// A page method: its operation on the pool, its result record written. The operation
// takes and answers the records the method's catalogue entry names.
template <const auto& entry, class Params, class Result>
Handler page_method(Result (*operation)(ServerState&, const Params&)) {
  using Entry = std::remove_cvref_t<decltype(entry)>;
  static_assert(std::is_same_v<Params, typename Entry::Params> && std::is_same_v<Result, typename Entry::Result>,
                "a page operation takes and answers its entry's records");
  return pool_method<Params>(FailureCode::invalid_request, [operation](ServerState& state, const Params& params) {
    return write_entry_result<entry>(operation(state, params));
  });
}

model::RevealedFile page_reveal(ServerState& state, const model::PageTargetParams& params) {
  return {pages::handle_page_reveal(state, params).string()};
}

}  // namespace

void add_page_methods(MethodTable& table) {
  table.add(methods::page_create, page_method<methods::page_create>(&pages::handle_page_create));
  table.add(methods::page_create_undo, page_method<methods::page_create_undo>(&pages::handle_page_create_undo));
  table.add(methods::page_template, page_method<methods::page_template>(&pages::handle_page_template));
  table.add(methods::page_subpage, page_method<methods::page_subpage>(&pages::handle_page_subpage));
  table.add(methods::page_subpage_undo, page_method<methods::page_subpage_undo>(&pages::handle_page_subpage_undo));
  table.add(methods::page_browse, page_method<methods::page_browse>(&pages::handle_page_browse));
  table.add(methods::page_archive, page_method<methods::page_archive>(&pages::handle_page_archive));
  table.add(methods::page_restore, page_method<methods::page_restore>(&pages::handle_page_restore));
  table.add(methods::page_delete, page_method<methods::page_delete>(&pages::handle_page_delete));
  table.add(methods::page_undelete, page_method<methods::page_undelete>(&pages::handle_page_undelete));
  table.add(methods::page_facts, page_method<methods::page_facts>(&pages::handle_page_facts));
  table.add(methods::page_move, page_method<methods::page_move>(&pages::handle_page_move));
  table.add(methods::page_title, page_method<methods::page_title>(&pages::handle_page_title));
  table.add(methods::page_rename_file, page_method<methods::page_rename_file>(&pages::handle_page_rename_file));
  table.add(methods::page_favorite, page_method<methods::page_favorite>(&pages::handle_page_favorite));
  table.add(methods::favorites_order, page_method<methods::favorites_order>(&pages::handle_favorites_order));
  table.add(methods::section_move, page_method<methods::section_move>(&pages::handle_section_move));
  table.add(methods::page_link, page_method<methods::page_link>(&pages::handle_page_link));
  table.add(methods::page_unlink, page_method<methods::page_unlink>(&pages::handle_page_unlink));
  table.add(methods::page_reveal, page_method<methods::page_reveal>(&page_reveal));
}

}  // namespace zenip::server::api
