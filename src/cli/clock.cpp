// `clock`: the server's time; `clock advance` moves a clock that ZENIP_NOW set.
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/request_params.hpp"
#include "core/record.hpp"
#include "model/catalogue/methods.hpp"
#include "model/server/server_params.hpp"

namespace zenip::cli {

CommandDef build_clock() {
  // The subcommand is optional: `clock` alone asks for the time.
  CommandDef cmd = command("clock",
                           "The server's time, and whether `ZENIP_NOW` set it. `zenip clock advance 40m` moves such a "
                           "clock forward; the real one never moves");
  cmd.subcommands = {
      command("advance",
              "Move the clock forward and print the new time. Only a server started with `ZENIP_NOW` takes it",
              {Arg::positional("duration").required().help("How far, `40m`, `1h30m`, `90s` or `2h`")}),
  };
  return cmd;
}

ClockArgs parse_clock_args(Matches& m) {
  ClockArgs args;
  if (!m.subcommand) return args;
  Matches chosen = take_subcommand(m);
  if (chosen.name != "advance") unknown_subcommand(chosen.name);
  args.command = clocks::Advance{take_text(chosen, "duration")};
  return args;
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
void run_clock(client::ServerConnection& connection, const ClockArgs& args) {
  if (!args.command) return send_and_print(connection, methods::clock_show.name, nullptr);
  const auto& advance = std::get<clocks::Advance>(*args.command);
  send_and_print(connection, methods::clock_advance.name, request_params(methods::clock_advance, model::ClockAdvanceParams{advance.duration}));
}

}  // namespace zenip::cli::arms
