// `config`: the settings in config.toml.
#include <variant>

#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "core/record.hpp"
#include "model/catalogue/methods.hpp"
#include "model/settings/settings_params.hpp"

namespace zenip::cli {

// The subcommand and argument names here are the strings parse_config_command looks up, so both
// must change together.
CommandDef build_config() {
  return family(
      "config",
      "Read and change the settings in config.toml. Turning on what sends something off this computer asks the "
      "human for permission first",
      {
          command("list", "Every setting with its value and where it comes from: file, env or default"),
          command("get", "One setting", {Arg::positional("key").required()}),
          // An agent's command is set with its own options: every word after the key is a
          // value, hyphens and all.
          command("set",
                  "Change a setting, `zenip config set appearance.page_width wide`. An agent's command takes its "
                  "words as they are: `zenip config set agents.claude.command claude -p --system-prompt`",
                  {Arg::positional("key").required(), Arg::positional("value").required().trailing()}),
          command("unset", "Take a setting out of config.toml, back to its default",
                  {Arg::positional("key").required()}),
          command("agents",
                  "The agents zenip knows, found on this computer or not, with the command it suggests and the "
                  "one set up. `offers` names the found ones a feature can pick right away: `zenip config set "
                  "dictation.cleanup_agent claude-haiku` sets it up under `[agents]`"),
      });
}

ConfigCommand parse_config_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "list") return config::List{};
  if (m.name == "get") return config::Get{take_text(m, "key")};
  if (m.name == "set") {
    config::Set set;
    set.key = take_text(m, "key");
    // The trailing argument is read as a list even for a single word; config_value later decides
    // whether it is sent as text or as an array.
    set.value = take_list(m, "value");
    return set;
  }
  if (m.name == "unset") return config::Unset{take_text(m, "key")};
  if (m.name == "agents") return config::Agents{};
  // No return follows, so this call is relied on not to come back. A subcommand added to
  // build_config but not handled above ends up here.
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
namespace {

// The value of `config set`: "" for no word, the word itself, or the words as an array.
json::value config_value(const std::vector<std::string>& words) {
  if (words.empty()) return "";
  // `wide` is sent as the string "wide", while `claude -p` is sent as the array ["claude", "-p"].
  if (words.size() == 1) return json::value(words.front());
  return strings(words);
}

}  // namespace

// Picks the method name that belongs to the params config_params builds for the same command;
// run_config sends the two together. The visit has no catch-all, so a new kind of command does not
// compile until it is handled in both.
std::string_view config_method(const ConfigCommand& command) {
  return std::visit(Overload{[](const config::List&) { return methods::config_list.name; },
                             [](const config::Get&) { return methods::config_get.name; },
                             [](const config::Set&) { return methods::config_set.name; },
                             [](const config::Unset&) { return methods::config_unset.name; },
                             [](const config::Agents&) { return methods::config_agents.name; }},
                    command);
}

json::value config_params(const ConfigCommand& command) {
  // List and Agents take no arguments and send null as their params.
  return std::visit(
      Overload{[](const config::List&) -> json::value { return nullptr; },
               [](const config::Agents&) -> json::value { return nullptr; },
               [](const config::Get& get) -> json::value { return record::to_value(model::GetParams{get.key}); },
               [](const config::Set& set) -> json::value {
                 // A change also carries the caller that detected_caller finds; reading a setting
                 // with Get sends the key alone.
                 return record::to_value(
                     model::SetParams{.key = set.key, .value = config_value(set.value), .caller = detected_caller()});
               },
               [](const config::Unset& unset) -> json::value {
                 // Shares the record of `set`, with null as the value. config_value gives a string
                 // or an array and never null, so the two requests stay distinct in their params
                 // as well as in their method.
                 return record::to_value(model::SetParams{.key = unset.key, .value = nullptr, .caller = detected_caller()});
               }},
      command);
}

void run_config(client::ServerConnection& connection, const ConfigCommand& command) {
  send_and_print(connection, config_method(command), config_params(command));
}

}  // namespace zenip::cli::arms
