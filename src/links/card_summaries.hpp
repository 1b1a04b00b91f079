#pragma once
// The short lines a card shows for GitHub objects: check runs counted as passed,
// running and failed, reviews counted as approvals and change requests, one result
// word per job of a run; and a readable title for a Figma layer.
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "model/pages/link.hpp"
#include "model/reviews/pull_request.hpp"

namespace zenip::links {

model::CheckState check_state_of_run(const json::value& status, const json::value& conclusion);
std::vector<model::CheckState> check_run_states(const json::value& runs);
std::vector<model::CheckState> pull_check_states(const std::vector<model::CheckRun>& checks);
std::optional<model::CardFact> checks_fact(const std::vector<model::CheckState>& states);
std::optional<model::CardFact> review_fact(const std::vector<model::Reviewer>& reviewers);
std::vector<model::CardJob> run_jobs(const json::value& jobs);
std::optional<std::string> figma_node_title(const json::value& node);

}  // namespace zenip::links
