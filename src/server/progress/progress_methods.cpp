// The progress family: `progress.start`, `step`, `end` and `show` read `Who` and then
// their own record; `update` is the run client's report; `log` and `stop` serve the
// pages' `progress` block (`stop` is the human's alone: the socket refuses it).
#include <boost/asio/awaitable.hpp>

#include "core/record.hpp"
#include "model/progress_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/progress/progress_runs.hpp"

namespace zenip::server::api {
namespace {

template <class Record, class Operation>
Handler who_method(FailureCode code, Operation operation) {
  return [code, operation](Call& call) -> async::Task<json::value> {
    auto who = read_params<model::Who>(call.params);
    auto params = read_params<Record>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, code, [&]() -> json::value { return operation(*state, who, params); });
  };
}

json::value started_answer(ServerState& state, const model::Who& who, const model::Start& start) {
  StartedRun started = handle_progress_start(state, who, start);
  return json::object{{"session", started.session}, {"run", record::to_value(started.run)}};
}

json::value stepped_answer(ServerState& state, const model::Who& who, const model::StepParams& step) {
  return json::object{{"run", record::to_value(handle_progress_step(state, who, step))}};
}

json::value ended_answer(ServerState& state, const model::Who& who, const model::End& end) {
  return json::object{{"run", record::to_value(handle_progress_end(state, who, end))}};
}

json::value shown_answer(ServerState& state, const model::Who& who, const model::ProgressShowParams& show) {
  ShownRuns shown = handle_progress_show(state, who, show.id);
  json::array runs;
  for (const auto& run : shown.runs) runs.push_back(record::to_value(run));
  return json::object{{"session", shown.session}, {"runs", std::move(runs)}};
}

async::Task<json::value> progress_update(Call& call) {
  auto params = read_params<model::UpdateParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    return json::object{{"stop", handle_progress_update(*state, params)}};
  });
}

async::Task<json::value> progress_log(Call& call) {
  auto params = read_params<model::LogParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&]() -> json::value {
    LogPage page = handle_progress_log(*state, params);
    json::array lines;
    for (const auto& line : page.lines) lines.push_back(json::object{{"n", line.n}, {"text", line.text}});
    return json::object{{"lines", std::move(lines)}, {"total", page.total}, {"offset", page.offset}};
  });
}

async::Task<json::value> progress_stop(Call& call) {
  auto params = read_params<model::StopParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    return json::object{
        {"run", record::to_value(handle_progress_stop(*state, params.document, params.id, "the human"))}};
  });
}

}  // namespace

void add_progress_methods(MethodTable& table) {
  table.add(methods::progress_start, who_method<model::Start>(FailureCode::invalid_request, started_answer));
  table.add(methods::progress_step, who_method<model::StepParams>(FailureCode::invalid_request, stepped_answer));
  table.add(methods::progress_end, who_method<model::End>(FailureCode::invalid_request, ended_answer));
  table.add(methods::progress_show, who_method<model::ProgressShowParams>(FailureCode::not_found, shown_answer));
  table.add(methods::progress_update, progress_update);
  table.add(methods::progress_log, progress_log);
  table.add(methods::progress_stop, progress_stop);
}

}  // namespace zenip::server::api
