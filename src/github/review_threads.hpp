#pragma once
// The review threads of a pull request as GitHub holds them, read with one GraphQL
// query through gh (at most 100 threads of 100 comments each, no paging).
#include <optional>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "github/pull_ref.hpp"
#include "model/reviews/github_thread.hpp"

namespace zenip::github {

std::string_view review_threads_query();

// The threads in GitHub's order; an answer of another shape gives fewer or none.
// Fails as the gh runner does.
std::vector<model::GithubThread> fetch_review_threads(const PullRef& pull);

std::optional<model::GithubThread> read_review_thread(const json::value& node);
std::optional<model::GithubComment> read_review_comment(const json::value& node);

}  // namespace zenip::github
