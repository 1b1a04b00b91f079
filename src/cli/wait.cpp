// `wait`: block until the human touches the session.
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "model/events/event.hpp"
#include "model/catalogue/methods.hpp"
#include "model/server/server_params.hpp"

namespace zenip::cli {
namespace {

// A kind no event has would match nothing and only wait out the time-out.
std::vector<std::string> event_kind_names() {
  // Copies the model's own list into strings, so a kind added there can be typed here without a
  // change to this command.
  return {model::event_kinds.begin(), model::event_kinds.end()};
}

}  // namespace

// The default of 600000 ms is ten minutes. Being declared here, it also gives `parse_wait_args` a
// number when `--timeout` was not typed.
CommandDef build_wait() {
  return command("wait", "Block until the human touches the session, then print what changed",
                 {
                     Arg::option("session").short_name('s').help("Only report events of this session"),
                     Arg::option("document").short_name('d').help("Only report events of this document"),
                     Arg::option("since").kind(ValueKind::U64).help(
                         "Resume after this cursor. Without it the wait starts from now"),
                     Arg::option("kind").short_name('k').multiple().choices(event_kind_names()).help(
                         "Event kinds to wait for, repeatable, e.g. --kind comment_added"),
                     Arg::option("timeout").kind(ValueKind::U64).default_value("600000").help(
                         "Give up after this many milliseconds"),
                     Arg::flag("no_announce").help("Do not show up as a listening agent in the web UI"),
                 });
}

// `since` stays empty when not typed, which is different from a typed 0: empty means the wait
// starts from now. `kind` collects every repetition of the option.
WaitArgs parse_wait_args(Matches& m) {
  WaitArgs args;
  args.session = take_optional(m, "session");
  args.document = take_optional(m, "document");
  args.since = take_optional_u64(m, "since");
  args.kind = take_list(m, "kind");
  args.timeout = take_u64(m, "timeout");
  args.no_announce = take_flag(m, "no_announce");
  return args;
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
// Translates the command's words into those of the request: `kind` becomes `kinds`, `timeout`
// becomes `timeout_ms`, and `no_announce` is turned round, so a plain `wait` sends `announce` as
// true.
json::object wait_params(const WaitArgs& args) {
  // The designated initializers have to follow the declaration order of `EventsWaitParams`, which
  // is why `since` comes first here although the list of names starts with `session`.
  return record_members({"session", "document", "since", "kinds", "timeout_ms", "announce"},
                        model::EventsWaitParams{.since = args.since,
                                                .session = args.session,
                                                .document = args.document,
                                                .kinds = args.kind,
                                                .timeout_ms = args.timeout,
                                                .announce = !args.no_announce});
}

// The time limit travels inside the request as `timeout_ms`. No limit is set on the connection
// here, so the call blocks until the server answers.
void run_wait(client::ServerConnection& connection, const WaitArgs& args) {
  send_and_print(connection, methods::events_wait.name, wait_params(args));
}

}  // namespace zenip::cli::arms
