// The arms of `zenip progress`: `run` and `pipe` hand the whole job to the run client
// and end the process with its exit code; the reporting commands are one request each;
// `log` shapes the newest run's answer before printing.
#include <cstdio>
#include <cstdlib>

#include "agent/identity.hpp"
#include "cli/arms.hpp"
#include "cli/compact_answers.hpp"
#include "cli/print.hpp"
#include "cli/progress_run.hpp"
#include "client/absolute.hpp"
#include "core/record.hpp"
#include "model/decoded/decoded.hpp"
#include "model/catalogue/methods.hpp"
#include "model/progress/progress_params.hpp"

namespace zenip::cli::arms {
namespace {

// Who asks: the session and subagent given, and the caller's identity, as every request
// of the command line carries it.
template <class Args>
model::Who who_of(const Args& args) {
  // The values are matched by position: session, caller identity, then the name given with `--as`.
  return {args.session, ::zenip::agent::caller_identity(), args.as_name};
}

// Flattens the parsed command into what the run client takes. `command` decides where the output
// comes from: a list is started as a child process, std::nullopt makes the client read standard
// input.
ProgressRunInput run_input(const std::string& id, const ProgressRunArgs& args, std::optional<std::size_t> step,
                           std::optional<std::vector<std::string>> command) {
  ProgressRunInput input;
  input.step = step;
  input.id = id;
  input.format = args.format;
  input.title = args.title;
  if (args.junit) {
    try {
      input.junit = client::absolute_path(*args.junit).string();
    } catch (const Error&) {
      input.junit = args.junit->string();  // kept as given when it cannot be made absolute
    }
  }
  input.thread = args.thread;
  input.session = args.session;
  input.as = args.as_name;
  input.command = std::move(command);
  input.caller = ::zenip::agent::caller_identity();
  return input;
}


// The own_params overloads turn each parsed command into its request's parameters, and
// progress_params picks one by type. A planned start carries only its steps; the command, format
// and process id of a followed run are set by the run client instead.
model::Start own_params(const progress::Start& args) {
  model::Start start;
  start.id = args.id;
  start.title = args.title;
  start.steps = args.steps;
  start.thread = args.thread;
  return start;
}

model::StepParams own_params(const progress::Step& args) { return {args.id, args.step}; }

// `done` and `fail` both become an End and go to the same method; only the state tells them apart,
// plus the reason, which `fail` may leave unset.
model::End own_params(const progress::Done& args) { return {.id = args.id, .state = model::RunState::passed}; }

model::End own_params(const progress::Fail& args) {
  return {.id = args.id, .state = model::RunState::failed, .message = args.message};
}

// The id may be unset here, unlike in the overload for `log`, where it is required.
model::ProgressShowParams own_params(const progress::Show& args) { return {args.id}; }

// `log` reads the newest run of that name through `progress.show`.
model::ProgressShowParams own_params(const progress::Log& args) { return {args.id}; }

}  // namespace

// Tells the two paths apart: true belongs to run_progress_follow, false to run_progress. Each
// throws when handed a command of the other path.
bool follows_output(const ProgressCommand& command) {
  return std::holds_alternative<progress::Run>(command) || std::holds_alternative<progress::Pipe>(command);
}

// Does not return once the run is over: the process ends here with the run's exit code. An Error
// thrown before that, such as for a program that cannot be found, still reaches the caller.
void run_progress_follow(const ProgressCommand& command) {
  ProgressRunInput input = std::visit(
      [](const auto& args) -> ProgressRunInput {
        using T = std::decay_t<decltype(args)>;
        if constexpr (std::is_same_v<T, progress::Run>) {
          return run_input(args.id, args.run, args.step, args.command);
        } else if constexpr (std::is_same_v<T, progress::Pipe>) {
          return run_input(args.id, args.run, args.step, std::nullopt);
        } else {
          throw Error("not a followed run");
        }
      },
      command);
  // Just one of these two ends up set. A server that cannot be reached does not stop the work: the
  // run client notes the reason and runs the command without showing the run.
  std::optional<client::ServerConnection> connection;
  std::optional<Error> unreachable;
  try {
    connection = client::connect_or_start_server();
  } catch (const Error& failure) {
    unreachable = failure;
  }
  // The command's own exit code when one was started. Piped output has none, so the result
  // decides: 0 when no test failed, 1 when two did.
  const int code = run_progress_command(input, std::move(connection), std::move(unreachable));
  // std::_Exit does not flush the stdio buffers, so text still held there would be lost without
  // these calls.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);  // the pumps may still wait on output a grandchild holds open
}

// `show` and `log` share the last return, since both read through the same method.
std::string_view progress_method(const ProgressCommand& command) {
  if (std::holds_alternative<progress::Start>(command)) return methods::progress_start.name;
  if (std::holds_alternative<progress::Step>(command)) return methods::progress_step.name;
  if (std::holds_alternative<progress::Done>(command) || std::holds_alternative<progress::Fail>(command)) {
    return methods::progress_end.name;
  }
  return methods::progress_show.name;
}

json::value progress_params(const ProgressCommand& command) {
  return std::visit(
      [](const auto& args) -> json::value {
        using T = std::decay_t<decltype(args)>;
        // `if constexpr` is needed, not a plain `if`: there is no own_params overload for these
        // two types, so the other branch would not compile for them.
        if constexpr (std::is_same_v<T, progress::Run> || std::is_same_v<T, progress::Pipe>) {
          throw Error("`zenip progress run` and `pipe` follow their output themselves");
        } else {
          return model::with_who(who_of(args), own_params(args));
        }
      },
      command);
}

void run_progress(client::ServerConnection& connection, const ProgressCommand& command) {
  json::value answer = client::send_request(connection, progress_method(command), progress_params(command));
  const auto* log = std::get_if<progress::Log>(&command);
  // Every command but `log` prints the server's answer unchanged.
  if (log == nullptr) return print_json(answer);
  const json::object* object = answer.if_object();
  const json::value* runs = object != nullptr ? object->if_contains("runs") : nullptr;
  // An answer that is no object, has no `runs`, or has an empty list all end in the same failure,
  // which also keeps front() below from reading an empty array.
  if (runs == nullptr || !runs->is_array() || runs->as_array().empty()) throw Error("no run `" + log->id + "`");
  // The first entry is taken as the newest run, so this relies on the order of the answer.
  auto run = record::from_value<model::ProgressRun>(runs->as_array().front());
  std::optional<std::uint64_t> tail;
  if (log->tail) tail = *log->tail;
  print_json(progress_log_output(run, log->failed, tail));
}

}  // namespace zenip::cli::arms
