// The tour family: `tour.guide` sets the tour up (when it is not there yet) and starts
// the guide agent in it. Every failure, the set-up's included, answers
// `invalid_request`.
#include <boost/asio/awaitable.hpp>

#include "agent/start_prompts.hpp"
#include "core/record.hpp"
#include "model/guide.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/tour/guide_launch.hpp"
#include "tour/tour.hpp"

namespace zenip::server::api {
namespace {

tour::AgentLaunch guide_launch(const std::filesystem::path& folder, const std::string& kind) {
  return {folder, "zenip Tour", "guide", "tour", kind,
          [](const std::string&, bool in_herdr) { return agent::guide_command_prompt(in_herdr); }, "guide.command"};
}

async::Task<json::value> tour_guide(Call& call) {
  const auto params = read_params<model::GuideParams>(call.params);
  // Named: a temporary inside the co_await would be destroyed twice by GCC 12.
  std::function<json::value()> work = [kind = params.agent]() -> json::value {
    // The tour is set up before the kind is looked at: a refused kind leaves it there.
    const auto prepared = ::zenip::tour::prepare_tour();
    return record::to_value(tour::handle_guide_command(guide_launch(prepared.path, kind)));
  };
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, std::move(work));
}

}  // namespace

void add_tour_methods(MethodTable& table) { table.add("tour.guide", tour_guide); }

}  // namespace zenip::server::api
