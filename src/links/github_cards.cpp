/*
 * Builds the cards of GitHub pull requests, issues, commits, workflow runs and releases from what
 * the gh program answers. Each lookup makes one main request whose failure ends it with that
 * error; further requests, for check runs or jobs, only add to the card and are left out when they
 * fail. Fields are read through json_text_at, so an absent one leaves its fact or title out. Facts
 * appear on the card in the order they are added.
 */
#include "core/text.hpp"
#include "links/card_summaries.hpp"
#include "links/card_text.hpp"
#include "links/cards.hpp"
#include "links/programs.hpp"

namespace zenip::links {
namespace {

std::expected<json::value, std::string> gh_api_json(const std::string& path) {
  return run_program_json("gh", {"api", path});
}

// Asks for the type first, so an absent or null field counts as false.
bool is_true(const json::value& value) { return value.is_bool() && value.as_bool(); }

// A JSON number can arrive as unsigned, signed or double, so all three are tried. A negative value
// gives none, and so does a fraction: 3.0 gives 3, 2.5 gives none.
std::optional<std::uint64_t> non_negative(const json::value& value) {
  if (value.is_uint64()) return value.as_uint64();
  if (value.is_int64() && value.as_int64() >= 0) return std::uint64_t(value.as_int64());
  if (value.is_double()) {
    double d = value.as_double();
    if (d >= 0 && d == double(std::uint64_t(d)) && d < 1.8e19) return std::uint64_t(d);
  }
  return std::nullopt;
}

std::string number_text(std::uint64_t number) { return std::to_string(number); }

// The glue goes in only between two present texts; one alone is returned as it is, and none with
// none stays none. That lets a loop start from an empty value and skip missing entries.
std::optional<std::string> joined(std::optional<std::string> a, std::optional<std::string> b, std::string_view glue) {
  if (a && b) return *a + std::string(glue) + *b;
  return a ? a : b;
}

// Works on GitHub's raw word, which may be a conclusion or a status, so both sets are listed. Any
// other word, such as "skipped", is neutral.
std::string run_tone(const std::optional<std::string>& state) {
  if (!state) return "neutral";
  if (*state == "success") return "done";
  for (auto word : {"failure", "cancelled", "timed_out", "startup_failure"}) {
    if (*state == word) return "failed";
  }
  for (auto word : {"queued", "waiting", "pending", "requested", "in_progress"}) {
    if (*state == word) return "progress";
  }
  return "neutral";
}

// Adds the checks and reviews, which the main answer does not supply here. It needs both a
// pull_detail callback in the context and the pull request setting on; without either the card
// keeps its other facts.
void add_pull_detail(model::LinkCard& card, const GithubPull& pull, const UnfurlContext& context) {
  if (!context.pull_detail || !github_pull_requests_on()) return;
  std::optional<model::PullStatus> detail;
  try {
    detail = context.pull_detail(pull.repo, pull.number);
  } catch (const std::exception&) {
    return;  // the detail is optional: the card goes on without it
  }
  if (!detail) return;
  if (auto fact = checks_fact(pull_check_states(detail->checks))) card.facts.push_back(*fact);
  if (auto fact = review_fact(detail->reviewers)) card.facts.push_back(*fact);
}

}  // namespace

// Both counts must be readable, or there is no fact at all. 12 and 3 with one file give "+12 −3 in
// 1 file"; without a file count the text ends after the numbers.
std::optional<model::CardFact> diff_fact(const json::value& additions, const json::value& deletions,
                                         std::optional<std::size_t> files) {
  auto added = non_negative(additions);
  auto removed = non_negative(deletions);
  if (!added || !removed) return std::nullopt;
  std::string text = "+" + number_text(*added) + " \u2212" + number_text(*removed);
  if (files) text += *files == 1 ? " in 1 file" : " in " + std::to_string(*files) + " files";
  return model::CardFact{"diff", text, std::nullopt};
}

Lookup unfurl_github_pull(const GithubPull& pull, const UnfurlContext& context) {
  auto answer = gh_api_json("repos/" + pull.repo + "/pulls/" + number_text(pull.number));
  if (!answer) return std::unexpected(answer.error());
  const json::value& a = *answer;
  model::UnfurlResult result;
  // GitHub reports a merged pull request as "closed", so the merged flag has to be tested before
  // the state.
  if (is_true(json_at(a, {"merged"}))) {
    // Draft counts only while the pull request is open; a closed draft shows as closed.
    result.state = "merged";
  } else if (is_true(json_at(a, {"draft"})) && json_at(a, {"state"}) == json::value("open")) {
    result.state = "draft";
  } else {
    result.state = json_text_at(a, {"state"});
  }
  model::LinkCard card;
  add_fact(card, "person", json_text_at(a, {"user", "login"}));
  auto head = json_text_at(a, {"head", "ref"});
  auto base = json_text_at(a, {"base", "ref"});
  if (head && base) add_fact(card, "branch", *head + " \u2192 " + *base);
  // Called between the branch and the diff so that checks and reviews stand there on the card.
  add_pull_detail(card, pull, context);
  if (auto fact = diff_fact(json_at(a, {"additions"}), json_at(a, {"deletions"}), std::nullopt)) card.facts.push_back(*fact);
  result.title = json_text_at(a, {"title"});
  card.place = pull.repo;
  card.tone = result.state;
  result.card = std::move(card);
  return result;
}

Lookup unfurl_github_issue(const GithubIssue& issue) {
  auto answer = gh_api_json("repos/" + issue.repo + "/issues/" + number_text(issue.number));
  if (!answer) return std::unexpected(answer.error());
  const json::value& a = *answer;
  model::UnfurlResult result;
  model::LinkCard card;
  if (const auto* assignees = json_at(a, {"assignees"}).if_array()) {
    std::optional<std::string> people;
    // Several assignees share one fact, as "ann, ben"; an entry without a login leaves the text
    // unchanged, and no logins at all leave no fact.
    for (const auto& assignee : *assignees) people = joined(people, json_text_at(assignee, {"login"}), ", ");
    add_fact(card, "person", people);
  }
  if (const auto* labels = json_at(a, {"labels"}).if_array()) {
    for (const auto& label : *labels) {
      auto color = json_text_at(label, {"color"});
      // GitHub gives label colours as bare hex digits, so the "#" is put in front here.
      add_fact(card, "label", json_text_at(label, {"name"}), color ? std::optional("#" + *color) : std::nullopt);
    }
  }
  const auto& comments = json_at(a, {"comments"});
  // Zero comments are not shown, and a count that arrives as a double is passed over.
  if (auto count = non_negative(comments); count && *count > 0 && !comments.is_double()) {
    add_fact(card, "comments", number_text(*count));
  }
  result.state = json_text_at(a, {"state"});
  result.title = json_text_at(a, {"title"});
  card.place = issue.repo;
  card.tone = result.state;
  result.card = std::move(card);
  return result;
}

// Sets neither state nor tone, as a commit has none of its own; its checks appear as a fact
// instead.
Lookup unfurl_github_commit(const GithubCommit& commit) {
  auto answer = gh_api_json("repos/" + commit.repo + "/commits/" + commit.sha);
  if (!answer) return std::unexpected(answer.error());
  const json::value& a = *answer;
  model::UnfurlResult result;
  model::LinkCard card;
  auto person = json_text_at(a, {"author", "login"});
  // The account's login is missing when GitHub ties the commit to no account; the name written in
  // the commit itself is used then.
  add_fact(card, "person", person ? person : json_text_at(a, {"commit", "author", "name"}));
  add_fact(card, "time", json_text_at(a, {"commit", "author", "date"}));
  // Stays empty when the answer has no file list, so that diff_fact leaves out the file part
  // instead of saying 0 files.
  std::optional<std::size_t> files;
  if (const auto* list = json_at(a, {"files"}).if_array()) files = list->size();
  if (auto fact = diff_fact(json_at(a, {"stats", "additions"}), json_at(a, {"stats", "deletions"}), files)) {
    card.facts.push_back(*fact);
  }
  if (auto runs = gh_api_json("repos/" + commit.repo + "/commits/" + commit.sha + "/check-runs")) {
    if (auto fact = checks_fact(check_run_states(json_at(*runs, {"check_runs"})))) card.facts.push_back(*fact);
  }
  if (const auto* message = json_at(a, {"commit", "message"}).if_string(); message && !message->empty()) {
    std::string_view text(message->data(), message->size());
    // Without a line break find gives npos and substr keeps the whole message.
    std::string_view line = text.substr(0, text.find('\n'));
    // A carriage return is removed only as part of a "\r\n" ending; in a message of one line it is
    // left alone.
    if (text.find('\n') != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    result.title = std::string(line);
  }
  card.place = commit.repo;
  result.card = std::move(card);
  return result;
}

// Asks for the run first and then for its jobs, under the same path with "/jobs" added.
Lookup unfurl_github_run(const GithubRun& run) {
  std::string path = "repos/" + run.repo + "/actions/runs/" + number_text(run.number);
  auto answer = gh_api_json(path);
  if (!answer) return std::unexpected(answer.error());
  const json::value& a = *answer;
  model::UnfurlResult result;
  model::LinkCard card;
  auto conclusion = json_text_at(a, {"conclusion"});
  // The conclusion is null until the run has finished, so a live run shows its status, such as
  // "in_progress". run_tone below depends on this value being set.
  result.state = conclusion ? conclusion : json_text_at(a, {"status"});
  add_fact(card, "branch", joined(json_text_at(a, {"event"}), json_text_at(a, {"head_branch"}), " \u00b7 "));
  auto started = json_text_at(a, {"run_started_at"});
  add_fact(card, "time", started ? started : json_text_at(a, {"created_at"}));
  if (auto jobs = gh_api_json(path + "/jobs")) card.jobs = run_jobs(json_at(*jobs, {"jobs"}));
  card.tone = run_tone(result.state);
  auto display = json_text_at(a, {"display_title"});
  // The display title describes this one run; the workflow's name is the fallback, and also stands
  // beside the repository in the place.
  result.title = display ? display : json_text_at(a, {"name"});
  // The repository is always present, so joined cannot give none and the dereference holds.
  card.place = *joined(run.repo, json_text_at(a, {"name"}), " \u00b7 ");
  result.card = std::move(card);
  return result;
}

Lookup unfurl_github_release(const GithubRelease& release) {
  auto answer = gh_api_json("repos/" + release.repo + "/releases/tags/" + release.tag);
  if (!answer) return std::unexpected(answer.error());
  const json::value& a = *answer;
  model::UnfurlResult result;
  model::LinkCard card;
  add_fact(card, "person", json_text_at(a, {"author", "login"}));
  auto published = json_text_at(a, {"published_at"});
  // A draft has no publishing date yet, so the date of creation is shown for it.
  add_fact(card, "time", published ? published : json_text_at(a, {"created_at"}));
  if (const auto* assets = json_at(a, {"assets"}).if_array(); assets && !assets->empty()) {
    add_fact(card, "files", std::to_string(assets->size()));
  }
  bool draft = is_true(json_at(a, {"draft"}));
  // Draft is tested first, so a draft that is also marked as a pre-release shows as "draft". The
  // tone tells drafts from the rest only: a pre-release has the tone "open" too.
  result.state = draft ? "draft" : is_true(json_at(a, {"prerelease"})) ? "pre-release" : "published";
  card.tone = draft ? "draft" : "open";
  auto name = json_text_at(a, {"name"});
  // A release may have no name of its own; the tag from the link is then its title.
  result.title = name ? *name : release.tag;
  if (auto body = json_text_at(a, {"body"})) card.body = shorten_text(*body, 280);
  card.place = release.repo;
  result.card = std::move(card);
  return result;
}

}  // namespace zenip::links
