// The search method: `search` reads the books' indexes (building stale ones, which
// renders pages), so it runs on the blocking pool.
#include <boost/asio/awaitable.hpp>

#include "model/search/search.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/search_feature/run_search.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

void add_search_methods(MethodTable& table) {
  table.add(methods::search, [](Call& call) -> async::Task<json::value> {
    auto params = read_params<model::SearchParams>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                      [&] { return write_entry_result<methods::search>(search::run_search(*state, params)); });
  });
}

}  // namespace zenip::server::api
