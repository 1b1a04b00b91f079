// The settings methods: `config.get`, `config.list`, `config.agents`, and the four
// changes `config.set`, `config.unset` (an agent's, through the command line) and
// `settings.set`, `settings.unset` (the human's settings page, never asking). An
// agent's change that turns on sending data off this computer needs the human's
// consent first. Every branch reads config.toml anew, so each runs on the blocking pool.
#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>

#include "flags/flags.hpp"
#include "git/choice.hpp"
#include "git/git_check.hpp"
#include "git/status_report.hpp"
#include "model/settings/settings_params.hpp"
#include "model/settings/settings_results.hpp"
#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"
#include "server/settings_feature/setting_consent.hpp"
#include "server/settings_feature/settings_events.hpp"
#include "settings/change.hpp"
#include "settings/consent.hpp"
#include "settings/login_item.hpp"
#include "settings/migrate.hpp"
#include "integrations/offers.hpp"
#include "settings/settings.hpp"

// GCC 12 takes the frame of a coroutine that awaits two other coroutines for one made
// by a different allocator; Asio allocates and frees it with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace zenip::server::api {

namespace {

model::SettingEntry setting_entry(std::string_view key) {
  return settings::get_setting(settings::read_config_table(), key);
}

// The entry after a change; a key the catalogue does not know (a flag the registry
// lacks) reads as no value from the default.
model::SettingEntry entry_after_change(const std::string& key) {
  try {
    return setting_entry(key);
  } catch (const Error&) {
    return model::SettingEntry{key, nullptr, "default", std::nullopt, std::nullopt};
  }
}

std::optional<std::string> config_path_text() {
  try {
    return settings::config_path().string();
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The listing shows every file that reads as TOML, also one the `Config` record refuses
// (the page is where such a file gets mended): only a file that cannot be read fails it.
model::SettingsOverview settings_overview(ServerState& state) {
  const toml::Value table = settings::read_config_table();
  model::SettingsOverview out;
  out.settings = settings::list_settings(table);
  out.flags.assign(flags::flags().begin(), flags::flags().end());
  out.agents = integrations::agent_tool_entries(settings::config_for_listing(table));
  out.offers = integrations::agent_offers();
  out.pending = settings::predates_settings_migration();
  out.path = config_path_text();
  out.git = git::git_status_report(state.features().git_choice, state.features().git_versions);
  return out;
}

// The tools as an agent reads them: a tool not found and one without a configured
// command leave those keys out (the settings page's rows write them as null).
model::AgentsAnswer agents_answer() {
  config::Config config = settings::load_config();
  model::AgentsAnswer answer;
  for (auto& entry : integrations::agent_tool_entries(config)) {
    answer.agents.push_back(model::AgentProgram{.name = std::move(entry.name),
                                                .label = std::move(entry.label),
                                                .provider = std::move(entry.provider),
                                                .program = std::move(entry.program),
                                                .path = std::move(entry.path),
                                                .command = std::move(entry.command),
                                                .configured = std::move(entry.configured)});
  }
  answer.offers = integrations::agent_offers();
  return answer;
}

bool names_an_offer(std::string_view name) {
  for (const auto& offer : integrations::agent_offers()) {
    if (offer.name == name) return true;
  }
  return false;
}

std::string agent_command_key(std::string_view name) { return "agents." + std::string(name) + ".command"; }

// One path for the four changes, in two steps around the consent; the method's name
// says which: ".unset" takes the setting out, "config." is an agent's form, which asks
// the human before sending data away.
struct PlannedChange {
  std::optional<settings::SettingValue> new_value;  // none: unset
  std::optional<integrations::AgentOffer> offer;
  std::optional<std::string> party;  // whom the new value sends data to, when an agent asks
};

PlannedChange plan_change(std::string_view method, const model::SetParams& params) {
  PlannedChange plan;
  if (method.ends_with(".unset")) return plan;
  settings::check_setting_gate(settings::read_config_table(), params.key);
  plan.new_value = settings::check_setting_value(params.key, params.value, names_an_offer);
  if (const auto* text = std::get_if<std::string>(&*plan.new_value)) {
    plan.offer = integrations::missing_offer(params.key, json::value(*text));
  }
  if (method.starts_with("config.")) {
    plan.party = plan.offer ? std::optional<std::string>(plan.offer->provider)
                            : settings::consent_notice(params.key, *plan.new_value);
  }
  return plan;
}

model::SettingEntry apply_change(ServerState& state, const model::SetParams& params, const PlannedChange& plan) {
  if (plan.offer) settings::set_setting(agent_command_key(plan.offer->name), settings::SettingValue{plan.offer->command});
  settings::set_setting(params.key, plan.new_value);
  if (params.key.starts_with("git.")) state.features().git_choice.forget();
  if (params.key == "server.start_at_login") {
    const bool* on = plan.new_value ? std::get_if<bool>(&*plan.new_value) : nullptr;
    settings::set_start_at_login(on != nullptr && *on);
  }
  broadcast_settings_changed(state);
  return entry_after_change(params.key);
}

// The four answer the same record: the setting after the change.
Handler change_method() {
  return [](Call& call) -> async::Task<json::value> {
    auto params = read_params<model::SetParams>(call.params);
    auto state = call.state;
    std::string method = call.method;
    PlannedChange plan;
    co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
      plan = plan_change(method, params);
      return json::value();
    });
    if (plan.party) co_await ask_setting_consent(call, params.caller, params.key, params.value, *plan.party);
    co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
      return write_entry_result<methods::settings_set>(apply_change(*state, params, plan));
    });
  };
}

async::Task<json::value> config_get(Call& call) {
  auto params = read_params<model::GetParams>(call.params);
  co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                    [&] { return write_entry_result<methods::config_get>(setting_entry(params.key)); });
}

async::Task<json::value> config_list(Call& call) {
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                    [&] { return write_entry_result<methods::config_list>(settings_overview(*state)); });
}

async::Task<json::value> config_agents(Call& call) {
  co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                    [] { return write_entry_result<methods::config_agents>(agents_answer()); });
}

// `settings.git_check`: the reasons a path is refused are a normal answer; only a
// failure to store git.path fails the method.
async::Task<json::value> settings_git_check(Call& call) {
  auto params = read_params<model::GitCheckParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
    model::GitCheckAnswer answer = git::choose_git_program(state->features().git_choice, params.path);
    if (std::holds_alternative<model::GitChosen>(answer)) broadcast_settings_changed(*state);
    return write_entry_result<methods::settings_git_check>(answer);
  });
}

}  // namespace

void add_settings_methods(MethodTable& table) {
  table.add(methods::config_get, config_get);
  table.add(methods::config_list, config_list);
  table.add(methods::config_agents, config_agents);
  table.add(methods::settings_git_check, settings_git_check);
  for (const auto* method :
       {&methods::config_set, &methods::config_unset, &methods::settings_set, &methods::settings_unset}) {
    table.add(*method, change_method());
  }
}

}  // namespace zenip::server::api
