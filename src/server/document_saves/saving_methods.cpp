// The saving family: `page.save`, `block.update`, `task.check`, `page.property`,
// `diagram.save`, `diagram.rework` and `page.image_copy`. Each
// reads and writes files, so each runs on the blocking pool; a failure answers
// `invalid_request`. After an agent's `task.check` or `page.property` the page file is
// noted as written by that agent.
#include <boost/asio/awaitable.hpp>

#include "model/pages/page_params.hpp"
#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/agent_feature/agent_page_writes.hpp"
#include "server/api/families.hpp"
#include "server/api/pool_method.hpp"
#include "server/api/frame.hpp"
#include "server/document_saves/saving.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

// The caller's identity when something of it is known: the command line sends `{}`
// for a caller that is no agent.
std::optional<model::AgentIdentity> known_caller(const json::value& params) {
  auto caller = caller_identity(params);
  if (caller && *caller == model::AgentIdentity{}) return std::nullopt;
  return caller;
}

bool asks_current(const json::value& params) {
  const auto* object = params.if_object();
  const json::value* current = object ? object->if_contains("current") : nullptr;
  return current && current->is_bool() && current->get_bool();
}

async::Task<json::value> task_check(Call& call) {
  auto params = read_params<model::TaskCheckParams>(call.params);
  auto caller = known_caller(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
    auto answer = document_saves::handle_task_check(*state, params);
    if (caller) note_agent_page_write(*state, params.document, params.page, *caller);
    return write_entry_result<methods::task_check>(answer);
  });
}

async::Task<json::value> page_property(Call& call) {
  auto params = read_params<model::PagePropertyParams>(call.params);
  auto caller = known_caller(call.params);
  const bool current = asks_current(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
    if (current) {
      if (!caller) throw Error("--current needs an agent that runs the command");
      params.value = model::PropertyValue(document_saves::resolve_current_property(*state, params.document, params.name, *caller));
    }
    auto answer = document_saves::handle_page_property(*state, params);
    if (caller) note_agent_page_write(*state, params.document, params.page, *caller);
    return write_entry_result<methods::page_property>(answer);
  });
}

}  // namespace

void add_saving_methods(MethodTable& table) {
  table.add(methods::page_save, pool_record<methods::page_save, document_saves::handle_page_save>());
  table.add(methods::block_update, pool_record<methods::block_update, document_saves::handle_block_update>());
  table.add(methods::task_check, task_check);
  table.add(methods::page_property, page_property);
  table.add(methods::diagram_save, pool_record<methods::diagram_save, document_saves::handle_diagram_save>());
  table.add(methods::diagram_rework, pool_record<methods::diagram_rework, document_saves::handle_diagram_rework>());
  table.add(methods::page_image_copy, pool_record<methods::page_image_copy, document_saves::handle_page_image_copy>());
}

}  // namespace zenip::server::api
