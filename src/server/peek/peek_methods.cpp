// The peek methods: a folder or file of a known project (`peek.browse`, `peek.file`),
// the branches of its repository (`peek.branches`), the file on another branch
// (`peek.switch`) and a page's branch link (`peek.link`). All read files or run git, so
// they run on the blocking pool; failures answer `invalid_request`, or `git_missing`
// when no usable git is there.
#include <boost/asio/awaitable.hpp>

#include "model/peek.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/peek/peek_handlers.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

// The closure handed to the pool holds two references only: GCC 12 destroys a
// temporary inside co_await twice, which is harmless for a closure that fits the
// function wrapper's own storage.
template <class Params, auto Handler>
void add_peek_method(MethodTable& table, const methods::Method& method) {
  table.add(method, [](Call& call) -> async::Task<json::value> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                      [&] { return write_result(Handler(*state, params)); });
  });
}

}  // namespace

void add_peek_methods(MethodTable& table) {
  add_peek_method<model::PeekBrowseParams, peek::handle_peek_browse>(table, methods::peek_browse);
  add_peek_method<model::PeekFileParams, peek::handle_peek_file>(table, methods::peek_file);
  add_peek_method<model::PeekBranchesParams, peek::handle_peek_branches>(table, methods::peek_branches);
  add_peek_method<model::PeekSwitchParams, peek::handle_peek_switch>(table, methods::peek_switch);
  add_peek_method<model::PeekLinkParams, peek::handle_peek_link>(table, methods::peek_link);
}

}  // namespace zenip::server::api
