// `detach`: an agent leaves the session it attached to.
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "core/record.hpp"
#include "model/agents/agent_params.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {

CommandDef build_detach() {
  return command("detach", "Stop the pushes started with `attach`: you leave the session",
                 {
                     Arg::option("session").short_name('s'),
                     Arg::option("name").help("Another agent of the session to end, by name. Without it, you"),
                 });
}

Detach parse_detach(Matches& m) {
  Detach args;
  // An option that was not given stays empty and is passed on that way, so run_detach needs no
  // case of its own for it.
  args.session = take_optional(m, "session");
  args.name = take_optional(m, "name");
  return args;
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
void run_detach(client::ServerConnection& connection, const Detach& args) {
  // The session option travels as `target`. The detected caller is sent even when a name is given,
  // so the request carries both who asks and whom it concerns.
  model::DetachParams params{.target = args.session, .name = args.name, .agent = detected_caller()};
  send_and_print(connection, methods::session_detach.name, record::to_value(params));
}

}  // namespace zenip::cli::arms
