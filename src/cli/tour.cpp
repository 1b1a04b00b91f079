// `tour`: zenip's own book for a first start.
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "tour/tour.hpp"

namespace zenip::cli {

CommandDef build_tour() {
  return family("tour", "The tour, zenip's own book for a first start, in `tour/` of the zenip home",
                {
                    command("create",
                            "Write the tour when there is none, and print where it is. A tour that is there stays "
                            "as it is, with its ticked tasks"),
                    command("reset", "Write the tour anew, from its first page, whatever was there"),
                });
}

// The two names must match those in build_tour. Neither subcommand has arguments, so the
// alternatives are empty and only their type matters.
TourCommand parse_tour_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "create") return tour::Create{};
  if (m.name == "reset") return tour::Reset{};
  unknown_subcommand(m.name);
}

namespace arms {

// Takes no connection: the tour is written by this process, without a request to the server.
void run_tour(const TourCommand& command) {
  const bool reset = std::holds_alternative<tour::Reset>(command);
  // Only the chosen side of the conditional runs, so a plain create never reaches reset_tour,
  // which would overwrite ticked tasks.
  print_json(::zenip::tour::tour_result_json(reset ? ::zenip::tour::reset_tour() : ::zenip::tour::create_tour()));
}

}  // namespace arms

}  // namespace zenip::cli
