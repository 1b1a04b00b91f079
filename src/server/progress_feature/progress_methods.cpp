// The progress family: `progress.start`, `step`, `end` and `show` read `Who` and then
// their own record; `update` is the run client's report; `log` and `stop` serve the
// pages' `progress` block (`stop` is the human's alone: the socket refuses it).
#include <boost/asio/awaitable.hpp>

#include <type_traits>

#include "model/progress/progress_params.hpp"
#include "model/progress/progress_results.hpp"
#include "server/api/families.hpp"
#include "server/api/pool_method.hpp"
#include "server/progress_feature/progress_runs.hpp"

namespace zenip::server::api {
namespace {

// The handler of a method that reads `Who` and then its entry's own record from the
// same params, and answers the entry's result record.
template <const auto& entry, class Operation>
Handler who_method(FailureCode code, Operation operation) {
  using Params = typename std::remove_cvref_t<decltype(entry)>::Params;
  return [code, operation](Call& call) -> async::Task<json::value> {
    auto who = read_params<model::Who>(call.params);
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(
        call, code, [&]() -> json::value { return write_entry_result<entry>(operation(*state, who, params)); });
  };
}

model::ProgressRunAnswer stepped(ServerState& state, const model::Who& who, const model::StepParams& step) {
  return {handle_progress_step(state, who, step)};
}

model::ProgressRunAnswer ended(ServerState& state, const model::Who& who, const model::End& end) {
  return {handle_progress_end(state, who, end)};
}

model::ProgressShown shown(ServerState& state, const model::Who& who, const model::ProgressShowParams& show) {
  return handle_progress_show(state, who, show.id);
}

model::ProgressUpdateAnswer updated(ServerState& state, const model::UpdateParams& params) {
  return {handle_progress_update(state, params)};
}

model::ProgressRunAnswer stopped(ServerState& state, const model::StopParams& params) {
  return {handle_progress_stop(state, params.document, params.id, "the human")};
}

}  // namespace

void add_progress_methods(MethodTable& table) {
  table.add(methods::progress_start,
            who_method<methods::progress_start>(FailureCode::invalid_request, handle_progress_start));
  table.add(methods::progress_step, who_method<methods::progress_step>(FailureCode::invalid_request, stepped));
  table.add(methods::progress_end, who_method<methods::progress_end>(FailureCode::invalid_request, ended));
  table.add(methods::progress_show, who_method<methods::progress_show>(FailureCode::not_found, shown));
  table.add(methods::progress_update, pool_record<methods::progress_update, updated>());
  table.add(methods::progress_log, pool_record<methods::progress_log, handle_progress_log, FailureCode::not_found>());
  table.add(methods::progress_stop, pool_record<methods::progress_stop, stopped>());
}

}  // namespace zenip::server::api
