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

template <class Params, class Handler>
void add_peek_method(MethodTable& table, std::string name, Handler handler) {
  table.add(std::move(name), [handler](Call& call) -> async::Task<json::value> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                      [&] { return write_result(handler(*state, params)); });
  });
}

}  // namespace

void add_peek_methods(MethodTable& table) {
  add_peek_method<model::PeekBrowseParams>(table, "peek.browse", peek::handle_peek_browse);
  add_peek_method<model::PeekFileParams>(table, "peek.file", peek::handle_peek_file);
  add_peek_method<model::PeekBranchesParams>(table, "peek.branches", peek::handle_peek_branches);
  add_peek_method<model::PeekSwitchParams>(table, "peek.switch", peek::handle_peek_switch);
  add_peek_method<model::PeekLinkParams>(table, "peek.link", peek::handle_peek_link);
}

}  // namespace zenip::server::api
