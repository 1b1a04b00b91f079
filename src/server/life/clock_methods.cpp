// The server clock's methods: `clock.show` and `clock.advance`.
#include "model/server/server_params.hpp"
#include "model/server/server_results.hpp"
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/state/clock.hpp"

namespace zenip::server::api {

namespace {

model::ClockResult clock_answer(time::Timestamp now) { return {time::to_rfc3339(now), clock_fixed()}; }

json::value advance(Call& call) {
  auto params = read_params<model::ClockAdvanceParams>(call.params);
  // A bad duration is refused first, also on a real-time clock.
  std::int64_t seconds = parse_duration(params.by);
  if (!clock_fixed()) {
    throw api_error("clock_not_fixed", "the server runs on the real time, start it with ZENIP_NOW to move its clock");
  }
  return write_entry_result<methods::clock_advance>(clock_answer(advance_clock(seconds)));
}

}  // namespace

void add_clock_methods(MethodTable& table) {
  table.add_now(methods::clock_show, [](Call&) {
    return write_entry_result<methods::clock_show>(clock_answer(server_now()));
  });
  table.add_now(methods::clock_advance, advance);
}

}  // namespace zenip::server::api
