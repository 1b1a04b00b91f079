// `integration`: zenip's hooks in the agent tools, and the integrations with outside
// services. `install`, `uninstall` and `detect` run without a server (the program entry
// runs them); `list`, `check`, `enable` and `disable` ask the running server.
#include <map>
#include <variant>

#include "agent/identity.hpp"
#include "cli/arms.hpp"
#include "cli/conversions.hpp"
#include "cli/families.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "model/catalogue/methods.hpp"
#include "model/settings/settings_params.hpp"

namespace zenip::cli {
namespace {

// The choices come from the same enum that take_enum reads in parse_integration_command, so a new
// agent is added in one place for both.
ArgDef agent_arg() { return Arg::positional("agent").required().choices<IntegrationAgent>(); }
ArgDef integration_id_arg() { return Arg::positional("id").required(); }
// Typed as `--input` but stored under `inputs`, the key the parser takes it by. It may be
// repeated, and unlike `--features` it sets no delimiter here.
ArgDef inputs_option() { return Arg::option("inputs").long_name("input").value_name("STEP=VALUE").multiple(); }

}  // namespace

CommandDef build_integration() {
  // A copy of its own, so that the help text set on it appears under `check` only; `enable` calls
  // inputs_option again and shows the option without help.
  ArgDef check_inputs = inputs_option();
  check_inputs.help = "A value for a step of the setup, `site=example.atlassian.net`";
  return family(
      "integration", "Hooks and plugins that tell zenip when an agent starts a subagent",
      {
          command("install",
                  "Write the hooks into Claude Code's settings, or the plugin into opencode's plugin folder. Shows "
                  "what it changes first and asks",
                  {
                      agent_arg(),
                      Arg::option("path").kind(ValueKind::Path).help(
                          "The settings file or plugin folder, when not the default"),
                      Arg::flag("dry_run").help("Only show what it would change"),
                      Arg::flag("yes").short_name('y').help(
                          "Change it without asking. Without a terminal to ask in, nothing is changed unless this is "
                          "given"),
                  }),
          command("uninstall", "Take them out again", {agent_arg(), Arg::option("path").kind(ValueKind::Path)}),
          command("list", "Every integration and agent: on or off, and ready"),
          command("detect",
                  "The coding agents and herdr on this computer, with where each lies, its version, whether it is "
                  "signed in and whether zenip is connected to it. Asks only the programs, nothing goes off this "
                  "computer"),
          command("check",
                  "Run the checks of an integration's setup, in order, up to the first that fails: github, gitlab, "
                  "jira, confluence, linear, slack, figma, jev, superwhisper, claude-hooks, opencode, herdr, editors, "
                  "or an agent: agent-claude, agent-codex, agent-opencode",
                  {integration_id_arg(), check_inputs}),
          command("enable",
                  "Run the checks and turn it on when all pass. One that sends anything off this computer waits for "
                  "the human's permission",
                  {
                      integration_id_arg(),
                      Arg::option("features").multiple().delimiter(',').help(
                          "The features to use, `chips,pull-requests`; all without it"),
                      inputs_option(),
                  }),
          command("disable", "Turn it off, and take out what zenip wrote for it", {integration_id_arg()}),
      });
}

// Copies the matched words into the record of the subcommand. The `STEP=VALUE` texts stay unsplit
// here; they are taken apart only when the request is built.
IntegrationCommand parse_integration_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "install") {
    integration::Install install;
    install.agent = take_enum<IntegrationAgent>(m, "agent");
    install.path = take_optional_path(m, "path");
    // The key has an underscore, as in the declaration; both strings must change together.
    install.dry_run = take_flag(m, "dry_run");
    install.yes = take_flag(m, "yes");
    return install;
  }
  if (m.name == "uninstall") {
    integration::Uninstall uninstall;
    uninstall.agent = take_enum<IntegrationAgent>(m, "agent");
    uninstall.path = take_optional_path(m, "path");
    return uninstall;
  }
  if (m.name == "list") return integration::List{};
  if (m.name == "detect") return integration::Detect{};
  if (m.name == "check") {
    integration::Check check;
    check.id = take_text(m, "id");
    check.inputs = take_list(m, "inputs");
    return check;
  }
  if (m.name == "enable") {
    integration::Enable enable;
    enable.id = take_text(m, "id");
    // Empty when `--features` is not given, which the help defines as all features, not none.
    enable.features = take_list(m, "features");
    enable.inputs = take_list(m, "inputs");
    return enable;
  }
  if (m.name == "disable") return integration::Disable{take_text(m, "id")};
  // Ends the function for a name without a branch above, so it must not return. Each subcommand
  // declared in build_integration needs its branch here.
  unknown_subcommand(m.name);
}

namespace arms {

namespace {

// The same inputs as the record holds them, by step.
std::map<std::string, std::string> input_map(const std::vector<std::string>& values) {
  // parse_inputs yields a JSON object, and this turns it into the map EnableParams holds: `site=x`
  // becomes the entry `site` with the value `x`. Each value is expected to be a string. The map
  // orders steps by name, not as they were typed.
  std::map<std::string, std::string> inputs;
  for (const auto& input : parse_inputs(values)) inputs[std::string(input.key())] = input.value().get_string();
  return inputs;
}

}  // namespace

// Names the method for the four subcommands that ask the server. It has to cover the same
// alternatives as integration_params, since run_integration calls both for one command.
std::string_view integration_method(const IntegrationCommand& command) {
  return std::visit(Overload{
                        [](const integration::List&) { return (methods::integration_list.name); },
                        [](const integration::Check&) { return (methods::integration_check.name); },
                        [](const integration::Enable&) { return (methods::integration_enable.name); },
                        [](const integration::Disable&) { return (methods::integration_disable.name); },
                        [](const auto&) -> std::string_view {
                          // The generic lambda catches install, uninstall and detect, as an exact
                          // match is preferred over it. A new subcommand that needs the server
                          // also lands here until it gets its own lambda, so the omission shows
                          // when it is run, not when it is compiled. The return type is written
                          // out because a body that only throws would be deduced as void.
                          throw Error("this integration command runs without a server");
                        },
                    },
                    command);
}

// Every lambda names json::value as its result, because null, an object and a converted record
// would otherwise be different types and std::visit needs one.
json::value integration_params(const IntegrationCommand& command) {
  return std::visit(Overload{
                        [](const integration::List&) -> json::value { return nullptr; },
                        [](const integration::Check& check) -> json::value {
                          // The inputs go out as parse_inputs returns them, without the detour
                          // through input_map that the typed record of `enable` needs.
                          return json::object{{"id", check.id}, {"inputs", parse_inputs(check.inputs)}};
                        },
                        [](const integration::Enable& enable) -> json::value {
                          // Of the four requests this is the one that carries the caller's
                          // identity. The designated initializers must follow the order in which
                          // EnableParams declares its fields, so reordering that struct stops this
                          // from compiling.
                          return record::to_value(model::EnableParams{.id = enable.id,
                                                                      .features = enable.features,
                                                                      .inputs = input_map(enable.inputs),
                                                                      .caller = ::zenip::agent::caller_identity()});
                        },
                        [](const integration::Disable& disable) -> json::value {
                          return json::object{{"id", disable.id}};
                        },
                        [](const auto&) -> json::value { throw Error("this integration command runs without a server"); },
                    },
                    command);
}

void run_integration(client::ServerConnection& connection, const IntegrationCommand& command) {
  // Built before the request is sent, so for a subcommand that runs without a server the error is
  // thrown here and nothing goes out.
  json::value params = integration_params(command);
  send_and_print(connection, integration_method(command), std::move(params));
}

}  // namespace arms
}  // namespace zenip::cli
