/*
 * Finds an integration's fixed list of step names and runs one step or the whole list, getting the
 * work of each step from the action lookups. integration_check takes the integration's lock, then
 * hands over to run_check_step or run_check_steps. A full run works on its own copy of the inputs,
 * which grows with stored defaults and earlier findings, while a single step sees just what the
 * caller sent. An unknown id or step throws; a check that fails is reported in its CheckResult.
 */
#include "integrations/check.hpp"

#include <array>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "settings/agents.hpp"
#include "integrations/steps.hpp"

namespace zenip::integrations {
namespace {

using Steps = std::span<const std::string_view>;

// The order in these arrays is the order of a full run, which ends at the first failure. A step's
// name is also the input name under which run_check_steps looks for a typed or stored value, so
// renaming a step changes that lookup too.
constexpr std::array<std::string_view, 3> secret_service_steps{"key", "keychain", "test"};
constexpr std::array<std::string_view, 4> jira_steps{"installed", "login", "site", "test"};
constexpr std::array<std::string_view, 3> slack_steps{"token", "keychain", "test"};
constexpr std::array<std::string_view, 5> figma_steps{"token", "keychain", "me", "file", "variables"};
constexpr std::array<std::string_view, 2> installed_write{"installed", "write"};
constexpr std::array<std::string_view, 2> herdr_steps{"installed", "panes"};
constexpr std::array<std::string_view, 3> login_test{"installed", "login", "test"};
constexpr std::array<std::string_view, 4> gitlab_steps{"installed", "host", "login", "test"};
constexpr std::array<std::string_view, 3> command_steps{"app", "plan", "link"};
constexpr std::array<std::string_view, 2> editors_steps{"find", "code"};
constexpr std::array<std::string_view, 3> agent_steps{"installed", "command", "test"};
constexpr std::array<std::string_view, 3> superwhisper_steps{"installed", "folder", "recent"};
constexpr std::array<std::string_view, 3> claude_hooks_steps{"installed", "plan", "write"};

// The size must match the number of rows: one row too many does not compile, but one too few
// leaves an entry with an empty id and no steps.
constexpr std::array<std::pair<std::string_view, Steps>, 18> step_table{{
    {"jev", secret_service_steps},
    {"linear", secret_service_steps},
    {"jira", jira_steps},
    {"slack", slack_steps},
    {"figma", figma_steps},
    {"skill", installed_write},
    {"herdr", herdr_steps},
    {"opencode", installed_write},
    {"github", login_test},
    {"confluence", login_test},
    {"gitlab", gitlab_steps},
    {"command", command_steps},
    {"editors", editors_steps},
    {"agent-claude", agent_steps},
    {"agent-codex", agent_steps},
    {"agent-opencode", agent_steps},
    {"superwhisper", superwhisper_steps},
    {"claude-hooks", claude_hooks_steps},
}};

Error no_integration(std::string_view id) { return Error("there is no integration " + std::string(id)); }

std::string joined(Steps steps) {
  std::string out;
  for (auto step : steps) {
    if (!out.empty()) out += ", ";
    out += step;
  }
  return out;
}

}  // namespace

json::value to_json(const CheckResult& result) { return record::to_value(result); }

// run_check_steps compares the status text with "failed" and "note", so these spellings steer the
// run and must change together with it.
CheckResult step_ok(std::string_view step, std::string out) {
  return CheckResult{.step = std::string(step), .status = "ok", .out = std::move(out)};
}

CheckResult step_failed(std::string_view step, std::string_view fail, std::string out) {
  return CheckResult{.step = std::string(step), .status = "failed", .out = std::move(out), .fail = std::string(fail)};
}

// Wraps another result, as in with_value(step_ok(...), site). The value is what a later step can
// use: run_check_steps passes on the one from jira's login.
CheckResult with_value(CheckResult result, std::string value) {
  result.value = std::move(value);
  return result;
}

std::optional<std::string> check_input(const CheckInputs& inputs, std::string_view name) {
  auto found = inputs.find(name);
  if (found == inputs.end()) return std::nullopt;
  std::string_view trimmed = text::trim(found->second);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// The span points into the constant arrays above, so it stays valid for the whole program and may
// be kept.
std::optional<Steps> check_steps(std::string_view id) {
  for (const auto& [name, steps] : step_table) {
    if (name == id) return steps;
  }
  return std::nullopt;
}

IntegrationLock IntegrationLocks::lock(std::string_view id) {
  std::mutex* mutex = nullptr;
  {
    // The table's mutex covers only the lookup and is free again before the wait below. If it were
    // held during that wait, a long check of one integration would stop all others from getting
    // their lock.
    std::lock_guard guard(table_mutex_);
    auto& entry = locks_[std::string(id)];
    if (!entry) entry = std::make_unique<std::mutex>();
    mutex = entry.get();
  }
  // Blocks until an earlier check of the same id is done. The result refers to a mutex owned by
  // this object, which must therefore outlive it. std::mutex is not recursive, so a step must not
  // ask for its own integration's lock again.
  return IntegrationLock(*mutex);
}

CheckResult run_check_step(const CheckNeighbours& neighbours, std::string_view id, std::string_view step,
                           const CheckInputs& inputs) {
  auto steps = check_steps(id);
  if (!steps) throw no_integration(id);
  if (std::find(steps->begin(), steps->end(), step) == steps->end()) {
    // For slack and the step "login" this reads: slack has no step login, it has token, keychain,
    // test.
    throw Error(fmt::format("{} has no step {}, it has {}", id, step, joined(*steps)));
  }
  // The first lookup that gives an action wins, so a pair of id and step known to two of them runs
  // the local one before the set-up one, and that before the service one.
  StepAction action = local_step_action(id, step);
  if (!action) action = setup_step_action(id, step);
  if (!action) action = service_step_action(id, step);
  if (!action) throw Error(fmt::format("{} has no action for the step {}", id, step));
  return action(neighbours, id, step, inputs);
}

std::vector<CheckResult> run_check_steps(const CheckNeighbours& neighbours, std::string_view id,
                                         const CheckInputs& inputs) {
  auto steps = check_steps(id);
  if (!steps) throw no_integration(id);
  CheckInputs run_inputs = inputs;
  std::vector<CheckResult> results;
  for (std::string_view step : *steps) {
    // Only a missing key is filled in. An input sent blank is present, so the stored value does
    // not replace it, and check_input later reads it as none.
    if (!run_inputs.contains(step)) {
      if (auto stored = settings::integration_field_default(id, step)) run_inputs.emplace(std::string(step), std::move(*stored));
    }
    // Left out of full runs only; run_check_step still accepts it when it is asked for by name.
    if (step == "plan") continue;
    CheckResult result = run_check_step(neighbours, id, step, run_inputs);
    // A note does not end the run. Later steps can see under "unconfirmed" which step left one; a
    // second note replaces the first.
    if (result.status == "note") run_inputs["unconfirmed"] = std::string(step);
    // In jira_steps "site" follows "login", so the site found here is already present when the
    // loop reaches that step and its stored default is not looked up. The order of preference is
    // the caller's site, then the one login found, then the stored one.
    if (id == "jira" && step == "login" && result.value && !run_inputs.contains("site")) {
      run_inputs.emplace("site", *result.value);
    }
    // Read before the move below, after which the status text can no longer be relied on.
    bool failed = result.status == "failed";
    results.push_back(std::move(result));
    if (failed) break;
  }
  return results;
}

model::CheckAnswer integration_check(IntegrationLocks& locks, const CheckNeighbours& neighbours,
                                     const CheckParams& check) {
  CheckInputs inputs = check.inputs.value_or(CheckInputs{});
  // Must stay a named variable: a temporary would give the lock back at the end of this line. It
  // is also released when a step throws.
  auto lock = locks.lock(check.id);
  model::CheckAnswer answer{check.id, {}};
  if (check.step) {
    answer.results.push_back(run_check_step(neighbours, check.id, *check.step, inputs));
  } else {
    answer.results = run_check_steps(neighbours, check.id, inputs);
  }
  return answer;
}

json::value integration_check(IntegrationLocks& locks, const CheckNeighbours& neighbours, const json::value& params) {
  return record::to_value(integration_check(locks, neighbours, record::from_value<CheckParams>(params)));
}

}  // namespace zenip::integrations
