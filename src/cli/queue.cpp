// `queue`: agents of a session taking turns, one at a time. `show` sends queue.show,
// the moves queue.move; each answer is printed.
#include "agent/identity.hpp"
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/request_params.hpp"
#include "core/record.hpp"
#include "model/catalogue/methods.hpp"
#include "model/sessions/queue_params.hpp"

namespace zenip::cli {
namespace {

// The argument list that done, back and leave share. read_turn takes its values back out by id, so
// a change to the ids here has to be made there too, or parsing breaks for these three moves.
std::vector<ArgDef> name_session_as() { return {Arg::positional("name").required(), session_option(), as_option()}; }

// `done`, `back` and `leave` read the same three fields.
template <class Record>
Record read_turn(Matches& m) {
  // Filled by field name, so Record can be any struct with name, session and as_name; one without
  // them does not compile. The move itself is not stored: the record's type is what tells done
  // from back later on.
  Record record;
  record.name = take_text(m, "name");
  record.session = take_optional(m, "session");
  record.as_name = take_optional(m, "as_name");
  return record;
}

}  // namespace

CommandDef build_queue() {
  return family(
      "queue",
      "Take turns with the other agents of the session, one at a time: line up, and zenip tells you when you are first",
      {
          command("join", "Line up at the end. zenip pushes you \"you are first\" once you are",
                  {
                      Arg::positional("name").required().help("The queue, `merge`. Made when nobody stands in it yet"),
                      Arg::option("thread").help("The thread your work came from, shown next to your place"),
                      session_option(),
                      as_option(),
                  }),
          command("show", "Who stands where, who is first and since when. Without a name, every queue of the session",
                  {Arg::positional("name"), session_option()}),
          command("done", "You are first and through: the next one is first and is told", name_session_as()),
          command("back", "You cannot use your turn now: go one place back", name_session_as()),
          command("leave", "Leave the queue, wherever you stand", name_session_as()),
      });
}

// Turns the matched subcommand into its record. The variant alternative returned is the one trace
// of which word was typed, and queue_method and queue_params both decide by it.
QueueCommand parse_queue_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "join") {
    queue::Join join;
    join.name = take_text(m, "name");
    join.thread = take_optional(m, "thread");
    join.session = take_optional(m, "session");
    join.as_name = take_optional(m, "as_name");
    return join;
  }
  if (m.name == "show") {
    queue::Show show;
    // Optional here, unlike in the moves: a missing name stays empty up to the request, which then
    // asks for the session's queues instead of one.
    show.name = take_optional(m, "name");
    show.session = take_optional(m, "session");
    return show;
  }
  if (m.name == "done") return read_turn<queue::Done>(m);
  if (m.name == "back") return read_turn<queue::Back>(m);
  if (m.name == "leave") return read_turn<queue::Leave>(m);
  // Nothing is returned after this call, so it must not come back. A subcommand added to
  // build_queue needs a branch above, or it ends here.
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli

namespace zenip::cli::arms {

// The four moves share one method and are told apart by a word in their parameters: `done merge`
// goes out as queue_move with "done".
std::string_view queue_method(const QueueCommand& command) {
  return std::holds_alternative<queue::Show>(command) ? methods::queue_show.name : methods::queue_move.name;
}

json::value queue_params(const QueueCommand& command) {
  namespace agent = ::zenip::agent;
  if (const auto* show = std::get_if<queue::Show>(&command)) {
    // The record is filled by position: name, session, caller.
    return request_params(methods::queue_show, model::QueueShowParams{show->name, show->session, agent::caller_identity()});
  }
  if (const auto* join = std::get_if<queue::Join>(&command)) {
    // The argument order is name, session, as_name, thread, not the order in which join reads
    // them. The last three all come from take_optional, so a swap may compile unnoticed.
    return agent::queue_move_params("join", join->name, join->session, join->as_name, join->thread);
  }
  // done, back and leave send no thread, whatever the queue was joined with.
  if (const auto* done = std::get_if<queue::Done>(&command)) {
    return agent::queue_move_params("done", done->name, done->session, done->as_name, std::nullopt);
  }
  if (const auto* back = std::get_if<queue::Back>(&command)) {
    return agent::queue_move_params("back", back->name, back->session, back->as_name, std::nullopt);
  }
  // The last alternative is taken without a test. If QueueCommand grows and no branch above
  // handles the newcomer, std::get throws std::bad_variant_access here.
  const auto& leave = std::get<queue::Leave>(command);
  return agent::queue_move_params("leave", leave.name, leave.session, leave.as_name, std::nullopt);
}

void run_queue(client::ServerConnection& connection, const QueueCommand& command) {
  send_and_print(connection, queue_method(command), queue_params(command));
}

}  // namespace zenip::cli::arms
