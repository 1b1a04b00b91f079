// `progress`: a run shown live in a `progress` block, from a command's output, from output
// piped in, or from steps the agent reports one by one.
#include "cli/families.hpp"
#include "cli/matched_values.hpp"

namespace zenip::cli {
namespace {

ArgDef progress_id_arg() { return Arg::positional("id").required(); }
ArgDef thread_option() { return Arg::option("thread").help("The conversation the run belongs to"); }
ArgDef as_reader_option() { return Arg::option("as_name").long_name("as").help("The agent whose run to read"); }

// The options `run` and `pipe` share, between `<ID>` and `--step`.
std::vector<ArgDef> run_args(ArgDef id, ArgDef step) {
  // The caller passes in the two arguments that differ: `run` gives its id and step a help text,
  // `pipe` leaves them plain. read_run_args reads back the options in between, so a key changed
  // here must change there too.
  return {
      std::move(id),
      Arg::option("title").help("The block's heading; defaults to the id"),
      Arg::option("format").default_value("lines").help("How to read the output: node, gradle, cargo, junit or lines"),
      Arg::option("junit").kind(ValueKind::Path).help(
          "Where the JUnit XML files lie that `--format junit` reads when the command ends, `build/test-results`"),
      thread_option(),
      session_option(),
      as_option(),
      std::move(step),
  };
}

// Reads only what `run` and `pipe` share; the id, the step and the command stay for
// parse_progress_command to take. `format` is taken as plain text, not as an optional, because its
// default "lines" fills it when the option is missing.
ProgressRunArgs read_run_args(Matches& m) {
  ProgressRunArgs run;
  run.title = take_optional(m, "title");
  run.format = take_text(m, "format");
  run.junit = take_optional_path(m, "junit");
  run.thread = take_optional(m, "thread");
  run.session = take_optional(m, "session");
  run.as_name = take_optional(m, "as_name");
  return run;
}

// Works for any record with `session` and `as_name` members. `show` and `log` declare `--as`
// through as_reader_option, which keeps the key `as_name`, so one reader serves the reporting and
// the reading commands alike.
template <class Record>
void read_who(Matches& m, Record& record) {
  record.session = take_optional(m, "session");
  record.as_name = take_optional(m, "as_name");
}

// A command about one of the caller's own runs: its id, what `read` takes of the
// command's own options, then who asks.
template <class Record, class Read>
Record read_own(Matches& m, Read read) {
  // The id is taken as required text, so this fits only commands that declare `id` as required.
  // `read` gets the record with its id already set and fills in only the members of its own
  // command.
  Record record;
  record.id = take_text(m, "id");
  read(record);
  read_who(m, record);
  return record;
}

}  // namespace

CommandDef build_progress() {
  // Built ahead of the family because `run` needs one argument more than `pipe`: the command is
  // appended below, after the shared options.
  std::vector<ArgDef> run = run_args(
      Arg::positional("id").required().help(
          "The run's name, the `id` of its `progress` block. The run is yours: another agent's run of the same name "
          "stays as it is"),
      Arg::option("step").kind(ValueKind::Usize).help("The step of a run planned with `zenip progress start`, from 1"));
  // `progress run e2e -- npm run e2e` gives the command {"npm", "run", "e2e"}. `required` matters
  // beyond the help text: the run client takes the first word as the program to start and does not
  // check for an empty list.
  run.push_back(Arg::positional("command").required().multiple().last().help("The command, after `--`"));
  return family(
      "progress",
      "Show a run live in a `progress` block: a command whose output zenip reads, tests passed and failed, or steps "
      "you report one by one. When it ends, zenip pushes you how it went",
      {
          command("run",
                  "Run a command and follow it: its output goes through unchanged, zenip reads tests and steps from it, "
                  "and the command's exit code is yours. `zenip progress run e2e --format node -- npm run e2e`",
                  run),
          command("pipe",
                  "Follow output piped in, `npm run e2e 2>&1 | zenip progress pipe e2e`. It cannot know the command's "
                  "exit code or stop it; prefer `run`",
                  run_args(progress_id_arg(), Arg::option("step").kind(ValueKind::Usize))),
          command("start",
                  "Plan a run of steps you report yourself, each with `zenip progress run --step` or `zenip progress "
                  "step`",
                  {
                      progress_id_arg(),
                      Arg::option("title"),
                      Arg::option("steps").long_name("step").required().multiple().help("A step, in order. Repeat it"),
                      thread_option(),
                      session_option(),
                      as_option(),
                  }),
          command("step", "The step of a planned run that runs now, from 1; the one before passed",
                  {progress_id_arg(), Arg::positional("step").required().kind(ValueKind::Usize), session_option(), as_option()}),
          command("done", "The planned run passed", {progress_id_arg(), session_option(), as_option()}),
          command("fail", "The planned run failed, and why",
                  {progress_id_arg(), Arg::positional("message"), session_option(), as_option()}),
          command("show",
                  "The runs of the session, the newest of each agent's ids; with an id, every kept run of yours of it. "
                  "`list-marks/e2e` or `--as list-marks` reads another agent's",
                  {Arg::positional("id"), session_option(), as_reader_option()}),
          command("log",
                  "The output of the newest run of yours of an id: its failures with their excerpts, or its last "
                  "lines. `list-marks/e2e` or `--as list-marks` reads another agent's",
                  {
                      progress_id_arg(),
                      Arg::flag("failed").help("Only the failures, each with the lines that tell why"),
                      Arg::option("tail").kind(ValueKind::Usize).help("The last lines of the whole output"),
                      session_option(),
                      as_reader_option(),
                  }),
      });
}

// Turns the matched subcommand into one alternative of ProgressCommand, and that type alone
// decides later which request is sent or whether output is followed. The names compared here must
// stay equal to those in build_progress.
ProgressCommand parse_progress_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "run") {
    progress::Run run;
    run.id = take_text(m, "id");
    run.run = read_run_args(m);
    // Unset for a run that stands alone; a number ties the command to that step of a run planned
    // with `start`.
    run.step = take_optional_usize(m, "step");
    run.command = take_list(m, "command");
    return run;
  }
  if (m.name == "pipe") {
    progress::Pipe pipe;
    pipe.id = take_text(m, "id");
    pipe.run = read_run_args(m);
    // There is no command to take here, which is how a piped run differs from `run` from now on.
    pipe.step = take_optional_usize(m, "step");
    return pipe;
  }
  if (m.name == "start") {
    return read_own<progress::Start>(m, [&](progress::Start& start) {
      start.title = take_optional(m, "title");
      // The key is `steps` but the user types `--step`: `--step build --step test` gives {"build",
      // "test"}. The order typed is the order of the plan, and `progress step 2` then means
      // "test".
      start.steps = take_list(m, "steps");
      start.thread = take_optional(m, "thread");
    });
  }
  if (m.name == "step") {
    return read_own<progress::Step>(m, [&](progress::Step& step) { step.step = take_usize(m, "step"); });
  }
  // `done` has no arguments beyond the id and who asks, so its reader is empty.
  if (m.name == "done") return read_own<progress::Done>(m, [](progress::Done&) {});
  if (m.name == "fail") {
    return read_own<progress::Fail>(m, [&](progress::Fail& fail) { fail.message = take_optional(m, "message"); });
  }
  if (m.name == "show") {
    // Not read through read_own, since the id is optional here: without it the answer covers the
    // session's runs, with it only the kept runs of that id.
    progress::Show show;
    show.id = take_optional(m, "id");
    read_who(m, show);
    return show;
  }
  if (m.name == "log") {
    // Both values only shape the printed output; the request itself carries the id and who asks.
    return read_own<progress::Log>(m, [&](progress::Log& log) {
      log.failed = take_flag(m, "failed");
      log.tail = take_optional_usize(m, "tail");
    });
  }
  // Reached when no branch above matched. A subcommand added to build_progress needs its own
  // branch here, or calling it ends at this line.
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli
