/*
 * Runs one fixed GraphQL query through gh and turns the JSON answer into model threads. Control
 * goes from the fetch to the thread reader and from there to the comment reader, and both walk the
 * JSON through one tolerant path lookup. A missing or oddly typed member becomes a default value.
 * Two things drop an item: a comment without a string id, and a thread left with no readable
 * comment.
 */
#include "github/review_threads.hpp"

#include <initializer_list>

#include "github/gh_runner.hpp"

namespace zenip::github {
namespace {

// Member names here must match the keys the readers below look up; a field dropped from the query
// would silently read as its default.
constexpr std::string_view threads_query =
    "query($owner: String!, $name: String!, $number: Int!) {\n"
    "  repository(owner: $owner, name: $name) {\n"
    "    pullRequest(number: $number) {\n"
    "      reviewThreads(first: 100) {\n"
    "        nodes {\n"
    "          id path isResolved isOutdated subjectType diffSide\n"
    "          line startLine originalLine originalStartLine\n"
    "          comments(first: 100) {\n"
    "            nodes { id url body createdAt state viewerDidAuthor author { login } }\n"
    "          }\n"
    "        }\n"
    "      }\n"
    "    }\n"
    "  }\n"
    "}";

// Null as soon as a step meets a missing key or a non-object, such as a JSON null halfway. The
// last value is returned unchecked and may itself be a JSON null, so callers test its type.
const json::value* at_path(const json::value* value, std::initializer_list<std::string_view> path) {
  for (auto key : path) {
    if (!value || !value->is_object()) return nullptr;
    value = value->as_object().if_contains(key);
  }
  return value;
}

std::string text_or_empty(const json::value& node, std::string_view key) {
  const auto* found = at_path(&node, {key});
  return found && found->is_string() ? std::string(found->as_string()) : std::string();
}

bool is_true(const json::value& node, std::string_view key) {
  const auto* found = at_path(&node, {key});
  return found && found->is_bool() && found->as_bool();
}

// A non-negative whole JSON number, its low 32 bits.
std::optional<std::uint32_t> whole(const json::value& node, std::string_view key) {
  const auto* found = at_path(&node, {key});
  if (!found) return std::nullopt;
  if (found->is_uint64()) return static_cast<std::uint32_t>(found->as_uint64());
  if (found->is_int64() && found->as_int64() >= 0) return static_cast<std::uint32_t>(found->as_int64());
  return std::nullopt;
}

}  // namespace

std::string_view review_threads_query() { return threads_query; }

std::optional<model::GithubComment> read_review_comment(const json::value& node) {
  const auto* id = at_path(&node, {"id"});
  if (!id || !id->is_string()) return std::nullopt;
  model::GithubComment comment;
  comment.id = std::string(id->as_string());
  comment.url = text_or_empty(node, "url");
  comment.body = text_or_empty(node, "body");
  comment.created_at = text_or_empty(node, "createdAt");
  const auto* login = at_path(&node, {"author", "login"});
  // GitHub answers a null author for a deleted account and shows such accounts as ghost.
  comment.author = login && login->is_string() ? std::string(login->as_string()) : std::string("ghost");
  const auto* state = at_path(&node, {"state"});
  comment.pending = state && state->is_string() && state->as_string() == "PENDING";
  comment.mine = is_true(node, "viewerDidAuthor");
  return comment;
}

std::optional<model::GithubThread> read_review_thread(const json::value& node) {
  model::GithubThread thread;
  const auto* subject = at_path(&node, {"subjectType"});
  thread.on_file = subject && subject->is_string() && subject->as_string() == "FILE";
  if (const auto* nodes = at_path(&node, {"comments", "nodes"}); nodes && nodes->is_array()) {
    for (const auto& element : nodes->as_array()) {
      if (auto comment = read_review_comment(element)) thread.comments.push_back(std::move(*comment));
    }
  }
  // Checked before the other fields are read: a thread without a readable comment has nothing to
  // show.
  if (thread.comments.empty()) return std::nullopt;
  thread.id = text_or_empty(node, "id");
  thread.path = text_or_empty(node, "path");
  const auto* side = at_path(&node, {"diffSide"});
  thread.side = side && side->is_string() && side->as_string() == "LEFT" ? model::Side::old_side : model::Side::new_side;
  // GitHub gives a null line once the code has moved on, and a thread on a whole file has none;
  // start and end then keep the model's defaults.
  if (auto line = whole(node, "line"); line && !thread.on_file) {
    thread.end = *line;
    thread.start = whole(node, "startLine").value_or(*line);
  }
  thread.original_end = whole(node, "originalLine").value_or(0);
  // Falls back to the original end, so with neither number present both are 0.
  thread.original_start = whole(node, "originalStartLine").value_or(thread.original_end);
  thread.outdated = is_true(node, "isOutdated") && !thread.on_file;
  thread.resolved = is_true(node, "isResolved");
  return thread;
}

std::vector<model::GithubThread> fetch_review_threads(const PullRef& pull) {
  const auto answer = run_gh_graphql(threads_query, pull_request_fields(pull));
  std::vector<model::GithubThread> threads;
  const auto* nodes = at_path(&answer, {"data", "repository", "pullRequest", "reviewThreads", "nodes"});
  // An answer without the thread list looks the same to the caller as a pull request without
  // threads.
  if (!nodes || !nodes->is_array()) return threads;
  for (const auto& node : nodes->as_array()) {
    if (auto thread = read_review_thread(node)) threads.push_back(std::move(*thread));
  }
  return threads;
}

}  // namespace zenip::github
