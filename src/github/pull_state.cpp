/*
 * Asks the gh program about a pull request and reduces its JSON to two flags and three counts.
 * Running and reading are separate steps, and a failure in either gives none instead of an error.
 */
#include "github/pull_state.hpp"

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/process.hpp"

namespace zenip::github {
namespace {

// A missing, null or non-string member reads as empty, so a check of either kind can be asked for
// the fields of both.
std::string text_of(const json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  return value && value->is_string() ? std::string(value->get_string()) : std::string();
}

// A check run has `status` and `conclusion`; a commit status has `state`.
void count_check(const json::object& check, PullStanding& state) {
  state.checks += 1;
  const std::string status = text_of(check, "status");
  const std::string conclusion = text_of(check, "conclusion");
  const std::string commit_state = text_of(check, "state");
  // Pending is decided first and ends the counting, so one check is never both pending and failed.
  // An empty status means a commit status, which is judged by its state alone.
  if ((!status.empty() && status != "COMPLETED") || commit_state == "PENDING" || commit_state == "EXPECTED") {
    state.pending += 1;
    return;
  }
  // One list serves both kinds, as conclusion and state are compared with the same words. Other
  // outcomes, such as SUCCESS or SKIPPED, raise only the total.
  for (std::string_view bad : {"FAILURE", "TIMED_OUT", "CANCELLED", "ACTION_REQUIRED", "STARTUP_FAILURE", "ERROR"}) {
    if (conclusion == bad || commit_state == bad) {
      state.failed += 1;
      return;
    }
  }
}

}  // namespace

std::optional<PullStanding> read_pull_state(std::string_view json_text) {
  json::value answer;
  try {
    answer = json::parse(json_text);
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!answer.is_object()) return std::nullopt;
  const json::object& object = answer.as_object();
  PullStanding state;
  state.merged = text_of(object, "state") == "MERGED";
  state.approved = text_of(object, "reviewDecision") == "APPROVED";
  // Without this array the counts stay 0, just as for a pull request that has no checks.
  if (const auto* rollup = object.if_contains("statusCheckRollup"); rollup && rollup->is_array()) {
    for (const auto& check : rollup->as_array()) {
      if (check.is_object()) count_check(check.as_object(), state);
    }
  }
  return state;
}

std::optional<PullStanding> fetch_pull_state(const PullRef& pull) {
  process::Command command;
  command.argv = {"gh", "pr", "view", pull_url(pull), "--json", "state,reviewDecision,statusCheckRollup"};
  command.timeout = std::chrono::seconds(30);
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error&) {
    return std::nullopt;  // no gh: the wait stays unmet until a later pass
  }
  if (!result.success()) return std::nullopt;
  return read_pull_state(result.stdout_text);
}

}  // namespace zenip::github
