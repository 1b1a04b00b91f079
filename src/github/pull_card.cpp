/*
 * Turns GitHub's GraphQL answer into a pull request card and writes the card's checks out as text
 * for an agent. The reading is tolerant: small helpers walk the nested objects and give null, none
 * or an empty value where a member is missing or has another type, and only a missing pull request
 * raises an error. Reviewers are gathered before the status, because the status is worked out from
 * their votes. Checks come from the head commit and are sorted by state. The check text is built
 * from the same CheckRun values.
 */
#include "github/pull_card.hpp"

#include <algorithm>
#include <initializer_list>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/text.hpp"

namespace zenip::github {
namespace {

using model::CheckRun;
using model::CheckState;
using model::PullState;
using model::Reviewer;
using model::ReviewerState;

// Two review lists are asked for because a person's latest review may be a mere comment that would
// hide an earlier approval. The head commit is also asked for twice, through the branch and
// through the last commit, since headRef is null once the branch is deleted. The names here must
// match the paths that the parsing functions walk.
constexpr std::string_view card_query =
    "query($owner: String!, $name: String!, $number: Int!) {\n"
    "  repository(owner: $owner, name: $name) {\n"
    "    pullRequest(number: $number) {\n"
    "      number title url state isDraft headRefName baseRefName\n"
    "      author { login }\n"
    "      reviewRequests(first: 30) { nodes { requestedReviewer { __typename\n"
    "        ... on Actor { login url avatarUrl(size: 40) }\n"
    "        ... on Team { name url avatarUrl(size: 40) } } } }\n"
    "      latestOpinionatedReviews(first: 30) { nodes { state author { __typename login url avatarUrl(size: 40) } } }\n"
    "      latestReviews(first: 30) { nodes { state author { __typename login url avatarUrl(size: 40) } } }\n"
    "      headRef { target { ...Head } }\n"
    "      commits(last: 1) { nodes { commit { ...Head } } }\n"
    "    }\n"
    "  }\n"
    "}\n"
    "\n"
    "fragment Head on Commit {\n"
    "  oid committedDate\n"
    "  statusCheckRollup { contexts(first: 100) { nodes { __typename\n"
    "    ... on CheckRun { name status conclusion detailsUrl startedAt completedAt\n"
    "      checkSuite { workflowRun { workflow { name } } } }\n"
    "    ... on StatusContext { context state targetUrl description createdAt } } } }\n"
    "}";

// The member at a dotted path of nested objects; null when any step is missing or no object.
const json::value* member_at(const json::value* value, std::initializer_list<std::string_view> path) {
  // The test for an object comes before each step, so the last value may be null or of any type,
  // and callers check it themselves.
  for (auto key : path) {
    if (!value || !value->is_object()) return nullptr;
    value = value->as_object().if_contains(key);
  }
  return value;
}

// A string member, trimmed; absent when missing, no string, or empty after trimming.
std::optional<std::string> text_at(const json::value* value, std::initializer_list<std::string_view> path) {
  const auto* found = member_at(value, path);
  if (!found || !found->is_string()) return std::nullopt;
  auto trimmed = text::trim(std::string_view(found->as_string()));
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Untrimmed, and empty when missing or no string. Callers compare the result with GitHub's
// constants, so a missing value simply matches none of them and takes their default branch.
std::string exact_at(const json::value* value, std::initializer_list<std::string_view> path) {
  const auto* found = member_at(value, path);
  return found && found->is_string() ? std::string(found->as_string()) : std::string();
}

// Returns a reference so that loops copy nothing. The empty array is static because the reference
// has to outlive the call.
const json::array& nodes_at(const json::value* value, std::initializer_list<std::string_view> path) {
  static const json::array none;
  const auto* found = member_at(value, path);
  return found && found->is_array() ? found->as_array() : none;
}

// A dismissed review counts as a comment, which takes its vote out of pull_state. Other states,
// such as PENDING, give none, and the review is left out.
std::optional<ReviewerState> review_state(std::string_view state) {
  if (state == "APPROVED") return ReviewerState::approved;
  if (state == "CHANGES_REQUESTED") return ReviewerState::changes_requested;
  if (state == "COMMENTED" || state == "DISMISSED") return ReviewerState::commented;
  return std::nullopt;
}

// The pointer leads into the vector and holds until the next push_back, so it has to be used at
// once.
Reviewer* reviewer_named(std::vector<Reviewer>& reviewers, std::string_view name) {
  for (auto& reviewer : reviewers) {
    if (reviewer.name == name) return &reviewer;
  }
  return nullptr;
}

// The order of the two lists decides: the first entry under a name stays. Someone who approved and
// later commented stands as APPROVED in the first list and as COMMENTED in the second, and is kept
// as approved. With the lists swapped, the comment would win and the approval would be lost to
// pull_state.
void add_reviews(const json::value& pull, const std::optional<std::string>& author, std::vector<Reviewer>& out) {
  for (auto list : {"latestOpinionatedReviews", "latestReviews"}) {
    for (const auto& node : nodes_at(&pull, {list, "nodes"})) {
      auto login = text_at(&node, {"author", "login"});
      // Left out are reviews without a login, which is how a deleted account appears, the pull
      // request author's own reviews, and names already taken.
      if (!login || (author && *login == *author) || reviewer_named(out, *login)) continue;
      auto state = review_state(exact_at(&node, {"state"}));
      if (!state) continue;
      out.push_back(Reviewer{*login, text_at(&node, {"author", "url"}), text_at(&node, {"author", "avatarUrl"}), *state,
                             exact_at(&node, {"author", "__typename"}) == "Bot", false});
    }
  }
}

// A request replaces the review already listed under the same name, in the same position. A person
// who asked for changes and is then asked to review again is shown as requested, and the old vote
// no longer counts in pull_state.
void add_review_requests(const json::value& pull, std::vector<Reviewer>& out) {
  for (const auto& node : nodes_at(&pull, {"reviewRequests", "nodes"})) {
    const auto* asked = member_at(&node, {"requestedReviewer"});
    // The query asks for a login on users and bots and for a name on teams, so the second lookup
    // serves the teams.
    auto name = text_at(asked, {"login"});
    if (!name) name = text_at(asked, {"name"});
    if (!name) continue;
    const auto type = exact_at(asked, {"__typename"});
    Reviewer reviewer{*name, text_at(asked, {"url"}), text_at(asked, {"avatarUrl"}), ReviewerState::requested,
                      type == "Bot", type == "Team"};
    if (auto* known = reviewer_named(out, *name)) {
      *known = std::move(reviewer);
    } else {
      out.push_back(std::move(reviewer));
    }
  }
}

// The order of the tests is the rule: merged and closed come before draft, and draft before the
// votes. A single request for changes outweighs any number of approvals. Votes of bots are
// ignored, so a pull request approved by a bot alone stays ready.
PullState pull_state(const json::value& pull, const std::vector<Reviewer>& reviewers) {
  const auto state = exact_at(&pull, {"state"});
  if (state == "MERGED") return PullState::merged;
  if (state == "CLOSED") return PullState::closed;
  const auto* draft = member_at(&pull, {"isDraft"});
  if (draft && draft->is_bool() && draft->as_bool()) return PullState::draft;
  const auto by_people = [&](ReviewerState wanted) {
    return std::any_of(reviewers.begin(), reviewers.end(),
                       [&](const Reviewer& r) { return !r.bot && r.state == wanted; });
  };
  if (by_people(ReviewerState::changes_requested)) return PullState::changes_requested;
  if (by_people(ReviewerState::approved)) return PullState::approved;
  return PullState::ready;
}

// Prefers the commit the branch points at and falls back to the last commit of the pull request
// when the branch is gone. A commit counts only with a string oid; without one on either way the
// card has neither commit nor checks.
const json::value* head_commit(const json::value& pull) {
  const auto* target = member_at(&pull, {"headRef", "target"});
  if (const auto* oid = member_at(target, {"oid"}); oid && oid->is_string()) return target;
  const auto& nodes = nodes_at(&pull, {"commits", "nodes"});
  if (nodes.empty()) return nullptr;
  const auto* commit = member_at(&nodes.front(), {"commit"});
  if (const auto* oid = member_at(commit, {"oid"}); oid && oid->is_string()) return commit;
  return nullptr;
}

// The conclusion is read only once the status is COMPLETED. A missing or unfamiliar status counts
// as queued, and an unfamiliar or missing conclusion as neutral, so a new value from GitHub is
// never shown as a success or a failure.
CheckState check_run_state(const json::value& node) {
  const auto* status = member_at(&node, {"status"});
  if (!status || !status->is_string()) return CheckState::queued;
  const std::string_view value = status->as_string();
  if (value == "IN_PROGRESS") return CheckState::running;
  if (value != "COMPLETED") return CheckState::queued;
  const auto conclusion = exact_at(&node, {"conclusion"});
  if (conclusion == "SUCCESS") return CheckState::success;
  if (conclusion == "FAILURE" || conclusion == "TIMED_OUT" || conclusion == "STARTUP_FAILURE" ||
      conclusion == "ACTION_REQUIRED") {
    return CheckState::failure;
  }
  if (conclusion == "CANCELLED") return CheckState::cancelled;
  if (conclusion == "SKIPPED") return CheckState::skipped;
  return CheckState::neutral;
}

// PENDING and EXPECTED end here as running, as does a missing state. A commit status has no
// separate queued state.
CheckState status_context_state(const json::value& node) {
  const auto state = exact_at(&node, {"state"});
  if (state == "SUCCESS") return CheckState::success;
  if (state == "FAILURE" || state == "ERROR") return CheckState::failure;
  return CheckState::running;
}

}  // namespace

std::string_view pull_card_query() { return card_query; }

// Brings GitHub's two kinds of check into one shape. A commit status names itself in `context`,
// has no workflow, and its creation time stands in for the start; its completed_at stays empty. A
// node without a name or of another type gives none, and parse_pull_card skips it.
std::optional<CheckRun> parse_check_node(const json::value& node) {
  const auto type = exact_at(&node, {"__typename"});
  CheckRun check;
  if (type == "CheckRun") {
    auto name = text_at(&node, {"name"});
    if (!name) return std::nullopt;
    check.name = std::move(*name);
    check.workflow = text_at(&node, {"checkSuite", "workflowRun", "workflow", "name"});
    check.state = check_run_state(node);
    check.url = text_at(&node, {"detailsUrl"});
    check.started_at = text_at(&node, {"startedAt"});
    check.completed_at = text_at(&node, {"completedAt"});
    return check;
  }
  if (type == "StatusContext") {
    auto name = text_at(&node, {"context"});
    if (!name) return std::nullopt;
    check.name = std::move(*name);
    check.state = status_context_state(node);
    check.url = text_at(&node, {"targetUrl"});
    check.started_at = text_at(&node, {"createdAt"});
    check.description = text_at(&node, {"description"});
    return check;
  }
  return std::nullopt;
}

// Repository and number come from the request and not from the answer, so the card keeps the
// spelling the caller used. The steps depend on each other: the author is read before the reviews,
// which leave the author out, and the reviewers are complete before the status is worked out.
PullCard parse_pull_card(const json::value& answer, const PullRef& pull) {
  const auto* found = member_at(&answer, {"data", "repository", "pullRequest"});
  if (!found || !found->is_object()) {
    throw Error("GitHub has no pull request #" + std::to_string(pull.number) + " in " + pull.repo);
  }
  const json::value& node = *found;
  PullCard card;
  card.repo = pull.repo;
  card.number = pull.number;
  card.url = text_at(&node, {"url"}).value_or(pull_url(pull));
  card.title = text_at(&node, {"title"}).value_or("");
  card.author = text_at(&node, {"author", "login"});
  card.base = text_at(&node, {"baseRefName"}).value_or("");
  card.head = text_at(&node, {"headRefName"}).value_or("");
  add_reviews(node, card.author, card.reviewers);
  add_review_requests(node, card.reviewers);
  // People come before bots, and within both groups the order from the reading above is kept.
  std::stable_partition(card.reviewers.begin(), card.reviewers.end(), [](const Reviewer& r) { return !r.bot; });
  card.status = pull_state(node, card.reviewers);
  if (const auto* head = head_commit(node)) {
    card.commit = text_at(head, {"oid"});
    card.committed_at = text_at(head, {"committedDate"});
    for (const auto& check_node : nodes_at(head, {"statusCheckRollup", "contexts", "nodes"})) {
      if (auto check = parse_check_node(check_node)) card.checks.push_back(std::move(*check));
    }
    // Sorts by the order in which CheckState declares its values, so moving an enumerator changes
    // the order on the card. Checks of equal state stay in GitHub's order because the sort is
    // stable.
    std::stable_sort(card.checks.begin(), card.checks.end(),
                     [](const CheckRun& a, const CheckRun& b) { return a.state < b.state; });
  }
  return card;
}

// Works on a copy, so the stored card keeps its own fields, and the age is measured anew at each
// call.
model::PullStatus pull_status_from_entry(const PullCard& card, const std::optional<std::string>& local_head,
                                         std::chrono::steady_clock::time_point fetched_at) {
  model::PullStatus status = card;
  status.local_head = local_head;
  const auto now = clock::steady_now();
  // Without this test a fetch time later than now would give a negative count, which the cast to
  // an unsigned type would turn into a huge age.
  status.age_ms = now < fetched_at
                      ? 0
                      : static_cast<std::uint64_t>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(now - fetched_at).count());
  return status;
}

// The workflow keeps apart jobs of the same name: a job "build" in workflow "CI" becomes "CI /
// build". A commit status has no workflow and shows its bare name.
std::string check_line(const CheckRun& check) {
  std::string label = check.workflow ? *check.workflow + " / " + check.name : check.name;
  if (check.url) return "- `" + label + "`: " + *check.url + "\n";
  return "- `" + label + "`\n";
}

// Keeps the order of `checks`. The result is empty when no check has a wanted state, and
// failing_checks_prompt relies on that to leave out a heading.
std::string check_lines(const std::vector<CheckRun>& checks, const std::set<CheckState>& states) {
  std::string lines;
  for (const auto& check : checks) {
    if (states.contains(check.state)) lines += check_line(check);
  }
  return lines;
}

// The outcome holds either a card or the error text of a failed fetch. In both cases the text
// starts with the address and ends with the same instructions, so the agent can look for itself
// when the card could not be read.
std::string failing_checks_prompt(const PullRef& pull, const std::variant<model::PullStatus, std::string>& outcome) {
  std::string text = "Look at the checks of " + pull_url(pull);
  if (const auto* failure = std::get_if<std::string>(&outcome)) {
    text += ".\n\nzenip could not read them: " + *failure;
  } else {
    const auto& status = std::get<model::PullStatus>(outcome);
    text += ", branch `" + status.head + "` into `" + status.base + "`";
    // Shortens the commit to its first seven characters; a shorter one is taken whole, as substr
    // stops at the end.
    if (status.commit) text += ", commit `" + status.commit->substr(0, 7) + "`";
    text += ".";
    // A cancelled check is listed as failing and a queued one as running. Neutral and skipped
    // checks appear in neither list, so they count among the passing ones in the sentence below.
    const auto failing = check_lines(status.checks, {CheckState::failure, CheckState::cancelled});
    const auto running = check_lines(status.checks, {CheckState::running, CheckState::queued});
    if (!failing.empty()) text += "\n\nFailing:\n\n" + failing;
    if (!running.empty()) text += "\n\nStill running:\n\n" + running;
    if (failing.empty() && running.empty()) {
      text += status.checks.empty() ? std::string("\n\nGitHub reports no checks.")
                                    : "\n\nAll " + std::to_string(status.checks.size()) + " checks pass.";
    }
  }
  text +=
      "\n\nFind out why each failing check fails. When the branch causes it, fix it, push, and watch the checks run "
      "again. Answer here with what it was and what you changed. When a check fails for a reason outside the branch, "
      "say so and change nothing. Wait for running checks before you judge them.";
  return text;
}

}  // namespace zenip::github
