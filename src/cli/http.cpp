// `http`: the requests of `http` blocks and `.http` files, sent the way the card sends them.
// Every subcommand is one `http.cli` request carrying the caller's identity, so the
// exchange lands on the human's card with the agent's name.
#include <filesystem>

#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/record.hpp"
#include "model/requests/http_params.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {
namespace {

// Where the requests are; the same three positionals on every subcommand.
std::vector<ArgDef> target_args() {
  return {
      Arg::positional("target").required().help("A `.http` file, a page of a book, or a conversation, `c461`"),
      Arg::positional("second").help(
          "With a conversation, its message: the comment itself or a reply, `r12`. Otherwise the request, by "
          "`# @name` or its number"),
      Arg::positional("third").help("With a conversation and its message, the request"),
  };
}

std::vector<ArgDef> with_target(std::vector<ArgDef> options) {
  std::vector<ArgDef> args = target_args();
  for (ArgDef& option : options) args.push_back(std::move(option));
  return args;
}

HttpTarget read_target(Matches& m) {
  HttpTarget target;
  target.target = take_text(m, "target");
  target.second = take_optional(m, "second");
  target.third = take_optional(m, "third");
  return target;
}

}  // namespace

CommandDef build_http() {
  return family(
      "http", "Requests of `http` blocks and `.http` files: send them the way the human does from the card, read the "
              "last responses",
      {
          command("send",
                  "Send one request, with its scripts, and print what came back as JSON. The card in the browser shows "
                  "it too, with your name",
                  with_target({
                      Arg::option("set").multiple().help(
                          "`name=value` for a parameter or header, for this send only. A name the request lacks goes "
                          "in as a parameter. Repeatable"),
                      Arg::option("off").multiple().help(
                          "Switch a parameter or header off for this send only. Repeatable"),
                      Arg::option("env").help("The environment of `http-client.env.json`"),
                  })),
          command("run",
                  "Send every request of a block from top to bottom, with their scripts, and stop at the first that "
                  "fails",
                  with_target({Arg::option("env")})),
          command("last", "The last response of a request, also one the human sent. Without a request, the last of each",
                  target_args()),
      });
}

HttpCommand parse_http_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "send") {
    http::Send send;
    send.target = read_target(m);
    send.set = take_list(m, "set");
    send.off = take_list(m, "off");
    send.env = take_optional(m, "env");
    return send;
  }
  if (m.name == "run") {
    http::Run run;
    run.target = read_target(m);
    run.env = take_optional(m, "env");
    return run;
  }
  if (m.name == "last") return http::Last{read_target(m)};
  unknown_subcommand(m.name);
}

namespace {

// A conversation id ("c461") names a thread unless a file of that name is there.
bool names_conversation(const std::string& target) {
  if (target.size() < 2 || target[0] != 'c') return false;
  for (std::size_t i = 1; i < target.size(); ++i) {
    if (target[i] < '0' || target[i] > '9') return false;
  }
  std::error_code ec;
  return !fs::exists(target, ec);
}

// The request of every subcommand: a conversation's message and request, or a file's
// request, then the environment and the caller. `send` adds its `set` and `off`.
json::object cli_params(std::string_view action, const HttpTarget& target, const std::optional<std::string>& env,
                        const http::Send* send = nullptr) {
  model::HttpCliParams params;
  params.action = action;
  params.env = env;
  params.agent = arms::detected_caller();
  if (send != nullptr) {
    params.set = send->set;
    params.off = send->off;
  }
  std::vector<std::string_view> keys = {"action"};
  if (names_conversation(target.target)) {
    // A conversation's requests lie in one of its messages; without it there is nothing to ask the server.
    if (!target.second) throw Error("name the message of " + target.target + " that holds the requests");
    params.thread = target.target;
    params.message = target.second;
    params.request = target.third;
    keys.insert(keys.end(), {"thread", "message", "request"});
  } else {
    params.path = arms::absolute_text(target.target);
    params.request = target.second;
    keys.insert(keys.end(), {"path", "request"});
  }
  keys.insert(keys.end(), {"env", "agent"});
  if (send != nullptr) keys.insert(keys.end(), {"set", "off"});
  return arms::record_members(keys, params);
}

}  // namespace

namespace arms {

json::object http_params(const HttpCommand& command) {
  return std::visit(Overload{
                        [](const http::Send& send) { return cli_params("send", send.target, send.env, &send); },
                        [](const http::Run& run) { return cli_params("run", run.target, run.env); },
                        [](const http::Last& last) { return cli_params("last", last.target, std::nullopt); },
                    },
                    command);
}

void run_http(client::ServerConnection& connection, const HttpCommand& command) {
  send_and_print(connection, methods::http_cli.name, http_params(command));
}

}  // namespace arms

}  // namespace zenip::cli
