/*
 * Turns JSON answers and pull request models into the facts, job words and titles that a card
 * shows. Checks take two steps: check_run_states or pull_check_states makes a list of CheckState
 * from its own source, and checks_fact counts that list into one line with a colour. run_jobs maps
 * its jobs through the same check_state_of_run, but gives a word for each named job instead of a
 * count. The functions keep no state between calls, and JSON of another shape counts as absent, so
 * the caller gets an empty list or no value.
 */
#include "links/card_summaries.hpp"

#include "core/text.hpp"
#include "links/card_text.hpp"

namespace zenip::links {
namespace {

using model::CheckState;

bool is_string(const json::value& value, std::string_view text) {
  const auto* s = value.if_string();
  return s && std::string_view(s->data(), s->size()) == text;
}

// Seven states become four words: cancelled reads as "failure", queued as "running" and neutral as
// "skipped".
std::string_view result_word(CheckState state) {
  switch (state) {
    case CheckState::failure:
    case CheckState::cancelled: return "failure";
    case CheckState::running:
    case CheckState::queued: return "running";
    case CheckState::success: return "success";
    case CheckState::neutral:
    case CheckState::skipped: return "skipped";
  }
  return "skipped";
}

const json::array* as_array(const json::value& value) { return value.if_array(); }

// Gives the first line that is not blank, trimmed: "\n  Sign in \nMore" gives "Sign in". A node of
// another type, or one with blank text only, gives none, so the search in figma_node_title goes
// on.
std::optional<std::string> first_text_line(const json::value& node) {
  if (!is_string(json_at(node, {"type"}), "TEXT")) return std::nullopt;
  const auto* characters = json_at(node, {"characters"}).if_string();
  if (!characters) return std::nullopt;
  for (auto line : text::split_lines(std::string_view(characters->data(), characters->size()))) {
    std::string_view trimmed = text::trim(line);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::nullopt;
}

}  // namespace

// The status is read first, so a run that is queued or in progress has its conclusion ignored.
// With any other status the conclusion decides, and a missing, null or unknown one counts as
// neutral.
CheckState check_state_of_run(const json::value& status, const json::value& conclusion) {
  for (auto word : {"queued", "waiting", "pending", "requested"}) {
    if (is_string(status, word)) return CheckState::queued;
  }
  if (is_string(status, "in_progress")) return CheckState::running;
  const auto* c = conclusion.if_string();
  if (!c) return CheckState::neutral;
  std::string_view word(c->data(), c->size());
  if (word == "success") return CheckState::success;
  if (word == "failure" || word == "timed_out" || word == "action_required" || word == "startup_failure") {
    return CheckState::failure;
  }
  if (word == "cancelled") return CheckState::cancelled;
  if (word == "skipped") return CheckState::skipped;
  return CheckState::neutral;
}

std::vector<CheckState> check_run_states(const json::value& runs) {
  std::vector<CheckState> out;
  if (const auto* array = as_array(runs)) {
    for (const auto& run : *array) out.push_back(check_state_of_run(json_at(run, {"status"}), json_at(run, {"conclusion"})));
  }
  return out;
}

std::vector<CheckState> pull_check_states(const std::vector<model::CheckRun>& checks) {
  std::vector<CheckState> out;
  for (const auto& check : checks) out.push_back(check.state);
  return out;
}

// No checks at all give no fact rather than "0 passed". The passed part is always written, the
// other two only above zero: success, skipped, queued and failure give "2 passed, 1 running, 1
// failed".
std::optional<model::CardFact> checks_fact(const std::vector<CheckState>& states) {
  if (states.empty()) return std::nullopt;
  std::size_t failed = 0, running = 0, passed = 0;
  for (auto state : states) {
    switch (state) {
      case CheckState::failure:
      case CheckState::cancelled: ++failed; break;
      case CheckState::running:
      case CheckState::queued: ++running; break;
      // Neutral and skipped count as passed together with success, since they hold nothing up.
      default: ++passed; break;
    }
  }
  std::string text = std::to_string(passed) + " passed";
  if (running) text += ", " + std::to_string(running) + " running";
  if (failed) text += ", " + std::to_string(failed) + " failed";
  // One failure outweighs checks still running, and "done" needs both counts at zero.
  std::string color = failed ? "failed" : running ? "progress" : "done";
  return model::CardFact{"checks", text, color};
}

// Bots are left out of both counts. One change request makes the colour "failed" however many
// approvals stand beside it, and reviewers in any other state add nothing; if nobody is counted
// there is no fact.
std::optional<model::CardFact> review_fact(const std::vector<model::Reviewer>& reviewers) {
  std::size_t approved = 0, changes = 0;
  for (const auto& reviewer : reviewers) {
    if (reviewer.bot) continue;
    if (reviewer.state == model::ReviewerState::approved) ++approved;
    if (reviewer.state == model::ReviewerState::changes_requested) ++changes;
  }
  if (!approved && !changes) return std::nullopt;
  if (!changes) return model::CardFact{"review", std::to_string(approved) + " approved", "done"};
  if (!approved) return model::CardFact{"review", std::to_string(changes) + " changes requested", "failed"};
  return model::CardFact{"review",
                         std::to_string(approved) + " approved, " + std::to_string(changes) + " changes requested",
                         "failed"};
}

std::vector<model::CardJob> run_jobs(const json::value& jobs) {
  std::vector<model::CardJob> out;
  if (const auto* array = as_array(jobs)) {
    for (const auto& job : *array) {
      auto name = json_text(json_at(job, {"name"}));
      // A job without a readable name is dropped, so the result can be shorter than the array.
      if (!name) continue;
      auto state = check_state_of_run(json_at(job, {"status"}), json_at(job, {"conclusion"}));
      out.push_back({*name, std::string(result_word(state))});
    }
  }
  return out;
}

// Tries three sources in order: the node's own name, the nearest text below it, then the first
// named direct child. The node's own text is not looked at.
std::optional<std::string> figma_node_title(const json::value& node) {
  if (auto name = json_text(json_at(node, {"name"}))) return name;
  std::vector<const json::value*> level;
  if (const auto* children = as_array(json_at(node, {"children"}))) {
    for (const auto& child : *children) level.push_back(&child);
  }
  // Searches level by level, so a text close to the node wins over a deeper one in an earlier
  // branch. The pointers lead into the caller's JSON, which stays unchanged meanwhile.
  while (!level.empty()) {
    for (const auto* each : level) {
      if (auto line = first_text_line(*each)) return line;
    }
    std::vector<const json::value*> next;
    for (const auto* each : level) {
      if (const auto* children = as_array(json_at(*each, {"children"}))) {
        for (const auto& child : *children) next.push_back(&child);
      }
    }
    level = std::move(next);
  }
  if (const auto* children = as_array(json_at(node, {"children"}))) {
    for (const auto& child : *children) {
      if (auto name = json_text(json_at(child, {"name"}))) return name;
    }
  }
  return std::nullopt;
}

}  // namespace zenip::links
