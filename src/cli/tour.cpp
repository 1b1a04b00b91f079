// `tour`: zenip's own book for a first start.
#include "cli/families.hpp"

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

TourCommand parse_tour_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "create") return tour::Create{};
  if (m.name == "reset") return tour::Reset{};
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli
