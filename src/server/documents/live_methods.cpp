// The methods behind the live parts of pages and messages: `embed.fill` (what an embed
// block shows), `embed.target` (the reference an embed needs for a picked block),
// `message.blocks` (the live blocks of a conversation's message) and `message.render`
// (the message cut into the pieces a page draws). All read files and render pages, so
// they run on the blocking pool. `embed.fill` has no failure of its own: a wrong
// reference is data in its answer.
#include <boost/asio/awaitable.hpp>

#include "model/documents/embed_params.hpp"
#include "model/documents/live_results.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/api/pool_method.hpp"
#include "server/documents/embed_fill.hpp"
#include "server/documents/message_blocks.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

async::Task<json::value> embed_target(Call& call) {
  auto params = read_params<model::EmbedTargetParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
    return write_entry_result<methods::embed_target>(model::EmbedTarget{handle_embed_target(*state, params)});
  });
}

}  // namespace

void add_live_methods(MethodTable& table) {
  table.add(methods::embed_fill, pool_record<methods::embed_fill, handle_embed_fill>());
  table.add(methods::embed_target, embed_target);
  table.add(methods::message_blocks, pool_record<methods::message_blocks, handle_message_blocks>());
  table.add(methods::message_render, pool_record<methods::message_render, handle_message_render>());
}

}  // namespace zenip::server::api
