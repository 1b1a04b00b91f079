#pragma once
// The step-by-step set-up checks of the integrations: the fixed steps of each
// integration, the result of one step, a run of all steps that hands what one step
// found to the next, and the lock that keeps two checks of one integration apart.
// The steps themselves are in local_steps.cpp and service_steps.cpp.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "integrations/neighbours.hpp"
#include "model/settings/integration_results.hpp"
#include "model/settings/settings_params.hpp"

namespace zenip::integrations {

// The result of one step: {"step", "status", "out"[, "fail"][, "note"][, "value"]}.
using CheckResult = model::CheckResult;
json::value to_json(const CheckResult& result);

CheckResult step_ok(std::string_view step, std::string out);
CheckResult step_failed(std::string_view step, std::string_view fail, std::string out);
CheckResult with_value(CheckResult result, std::string value);

// What the human typed into the settings page, by input name.
using CheckInputs = std::map<std::string, std::string, std::less<>>;
// The input trimmed; a missing or blank one is none.
std::optional<std::string> check_input(const CheckInputs& inputs, std::string_view name);

// The steps of an integration in order; nothing for an id that has no checks.
std::optional<std::span<const std::string_view>> check_steps(std::string_view id);

// Holds the integration's lock: checks of one integration run one after the other,
// checks of different integrations at the same time.
class IntegrationLock {
 public:
  explicit IntegrationLock(std::mutex& mutex) : lock_(mutex) {}

 private:
  std::unique_lock<std::mutex> lock_;
};
// The locks of one server's integrations (server/features.hpp), one per id.
class IntegrationLocks {
 public:
  IntegrationLock lock(std::string_view id);

 private:
  std::mutex table_mutex_;
  // Entries are never removed, so a mutex stays where it is while others are added.
  std::map<std::string, std::unique_ptr<std::mutex>, std::less<>> locks_;
};

// Runs one step, which may call the operations of `neighbours`. Fails with "there is
// no integration {id}", "{id} has no step {step}, it has {steps}", or the error a step
// itself ends in.
CheckResult run_check_step(const CheckNeighbours& neighbours, std::string_view id, std::string_view step,
                           const CheckInputs& inputs);

// Runs every step in order (skipping `plan`) until one fails, filling in stored
// values for inputs the caller left out and handing on what steps found.
std::vector<CheckResult> run_check_steps(const CheckNeighbours& neighbours, std::string_view id,
                                         const CheckInputs& inputs);

using CheckParams = model::IntegrationCheckParams;

// The method `integration.check`: holds the integration's lock for the whole check
// and answers the integration's id with the steps' results. Blocks while the steps'
// programs and requests run; the server calls it on its blocking pool.
model::CheckAnswer integration_check(IntegrationLocks& locks, const CheckNeighbours& neighbours,
                                     const CheckParams& check);
// The same from the params as JSON, answered as JSON; fails with the reader's error.
json::value integration_check(IntegrationLocks& locks, const CheckNeighbours& neighbours, const json::value& params);

}  // namespace zenip::integrations
