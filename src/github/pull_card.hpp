#pragma once
// The pull request card: the one GraphQL query that asks GitHub for everything a card
// shows (reviews, review requests, the head commit and its checks), the reading of
// GitHub's answer into a card, and the text that asks the agent about failing checks.
// A card is a model::PullStatus whose `age_ms` and `local_head` the cache fills when it
// hands the card out.
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "github/pull_ref.hpp"
#include "model/reviews/pull_request.hpp"

namespace zenip::github {

using PullCard = model::PullStatus;

// The query text (23 lines, no line feed after the last), with the variables owner,
// name and number.
std::string_view pull_card_query();

// Reads gh's answer. Fails "GitHub has no pull request #{} in {}" when the answer
// holds no pull request object; anything else missing or mistyped is passed over.
PullCard parse_pull_card(const json::value& answer, const PullRef& pull);

// One element of the head commit's check contexts, or none (left out).
std::optional<model::CheckRun> parse_check_node(const json::value& node);

// The card as handed out: `local_head` set, `age_ms` the whole milliseconds since the
// fetch on the monotonic clock (0 when the clock reads earlier).
model::PullStatus pull_status_from_entry(const PullCard& card, const std::optional<std::string>& local_head,
                                         std::chrono::steady_clock::time_point fetched_at);

// "- `{workflow / name}`: {url}\n" or without the url.
std::string check_line(const model::CheckRun& check);
std::string check_lines(const std::vector<model::CheckRun>& checks, const std::set<model::CheckState>& states);

// The conversation text that asks the agent why the checks fail; a failed fetch (an
// error text) becomes part of it.
std::string failing_checks_prompt(const PullRef& pull, const std::variant<model::PullStatus, std::string>& outcome);

}  // namespace zenip::github
