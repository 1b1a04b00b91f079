// The push family: `comment.deliver`, with which the human lets a thread's held-back
// replies through. It answers as soon as the notices are released; the push itself is
// typed into the agents' panes by a task of its own, with a note that says why the
// message comes late. And `agent.forward`, a message passed on to another agent's pane.
#include <boost/asio/awaitable.hpp>
#include <functional>

#include "model/agents/agent_params.hpp"
#include "model/permissions/permission_results.hpp"
#include "model/conversations/push_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/api/answer.hpp"
#include "server/agent_feature/agent_threads.hpp"
#include "server/async/runtime.hpp"
#include "server/pushes/compose.hpp"
#include "server/pushes/forward.hpp"
#include "server/pushes/push_state.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

async::Task<void> push_delivered_replies(std::shared_ptr<ServerState> state, async::Runtime& runtime,
                                         std::string session_id, std::vector<model::Event> events) {
  std::function<void()> compose = [state, session_id = std::move(session_id), events = std::move(events)] {
    pushes::compose_push(*state, session_id, events, pushes::delivered_anyway_note);
  };
  // Named first: GCC 12 destroys a temporary inside a co_await expression twice.
  auto composing = runtime.run_blocking(std::move(compose));
  co_await std::move(composing);
}

async::Task<json::value> comment_deliver(Call& call) {
  auto params = read_params<model::DeliverParams>(call.params);
  auto state = call.state;
  std::optional<pushes::Delivered> delivered;
  json::value answer = co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    delivered = pushes::handle_comment_deliver(*state, params.comment);
    return write_entry_result<methods::comment_deliver>(
        model::DeliverResult{delivered->thread, static_cast<std::uint64_t>(delivered->pushes.size())});
  });
  if (delivered && delivered->thread.session_id && call.runtime != nullptr) {
    call.runtime->spawn(push_delivered_replies(state, *call.runtime, *delivered->thread.session_id,
                                               std::move(delivered->pushes)),
                        "a delivery of held-back replies");
  }
  co_return answer;
}

// `agent.forward`: the agents find the message and its receiver, the delivery types it
// into the receiver's pane.
async::Task<json::value> agent_forward(Call& call) {
  auto params = read_params<model::ForwardParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    ForwardResult forward = handle_agent_forward(*state, params.comment, params.to, params.caller);
    return write_entry_result<methods::agent_forward>(pushes::deliver_forward(*state, forward));
  });
}

}  // namespace

void add_push_methods(MethodTable& table) {
  table.add(methods::comment_deliver, comment_deliver);
  table.add(methods::agent_forward, agent_forward);
}

}  // namespace zenip::server::api
