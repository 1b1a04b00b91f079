// The saving family: `page.save`, `block.update`, `task.check`, `page.property`,
// `diagram.save`, `diagram.rework` and `page.image_copy`. Each
// reads and writes files, so each runs on the blocking pool; a failure answers
// `invalid_request`. After an agent's `task.check` or `page.property` the page file is
// noted as written by that agent.
#include <boost/asio/awaitable.hpp>

#include "model/page_params.hpp"
#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/agents/agent_page_writes.hpp"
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

// A saving method that is one operation: its result written by the family's writer.
template <class Params, class Result>
Handler saving_method(Result (*operation)(ServerState&, const Params&), json::value (*write)(const Result&)) {
  return pool_method<Params>(FailureCode::invalid_request, [operation, write](ServerState& state, const Params& params) {
    return write(operation(state, params));
  });
}

async::Task<json::value> task_check(Call& call) {
  auto params = read_params<model::TaskCheckParams>(call.params);
  auto caller = known_caller(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
    json::value answer = document_saves::handle_task_check(*state, params);
    if (caller) note_agent_page_write(*state, params.document, params.page, *caller);
    return answer;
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
    json::value answer = document_saves::handle_page_property(*state, params);
    if (caller) note_agent_page_write(*state, params.document, params.page, *caller);
    return answer;
  });
}

}  // namespace

void add_saving_methods(MethodTable& table) {
  table.add(methods::page_save, saving_method<model::PageSaveParams>(&document_saves::handle_page_save, &document_saves::write_save_result));
  table.add(methods::block_update,
            saving_method<model::BlockUpdateParams>(&document_saves::handle_block_update, &document_saves::write_save_result));
  table.add(methods::task_check, task_check);
  table.add(methods::page_property, page_property);
  table.add(methods::diagram_save,
            saving_method<model::DiagramSaveParams>(&document_saves::handle_diagram_save, &document_saves::write_save_result));
  table.add(methods::diagram_rework, pool_method<model::DiagramReworkParams>(FailureCode::invalid_request,
                                                                      &document_saves::handle_diagram_rework));
  table.add(methods::page_image_copy, saving_method<model::PageImageCopyParams>(&document_saves::handle_page_image_copy,
                                                                         &document_saves::write_placed_picture));
}

}  // namespace zenip::server::api
