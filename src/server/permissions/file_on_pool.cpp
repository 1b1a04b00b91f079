#include "server/permissions/file_on_pool.hpp"

#include <boost/asio/awaitable.hpp>

#include <functional>

#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"

// GCC 12 takes the frame of a coroutine that awaits two other coroutines for one made
// by a different allocator; Asio allocates and frees it with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace zenip::server::permissions {

namespace {

// The ask as the pool's work, made outside the coroutine: a lambda in the frame of a
// coroutine with external linkage is a type without linkage to GCC.
std::function<json::value()> ask_into(ServerState& state, const PreparedAsk& ask, std::optional<FiledRequest>& filed) {
  return [&state, &ask, &filed] {
    filed = handle_permission_ask(state, ask);
    return json::value();
  };
}

}  // namespace

async::Task<std::optional<FiledRequest>> file_request_on_pool(api::Call& call, const PreparedAsk& ask) {
  auto state = call.state;
  std::optional<FiledRequest> filed;
  co_await api::answer_on_pool(call, api::FailureCode::invalid_request, ask_into(*state, ask, filed));
  co_return std::move(filed);
}

}  // namespace zenip::server::permissions
