/*
 * Fetches a pull request's review threads and puts them into the shared reviews cache, reporting
 * whether that changed it.
 */
#include "server/review_feature/github_reviews.hpp"

#include "core/error.hpp"
#include "core/record.hpp"
#include "github/review_threads.hpp"
#include "github/switch.hpp"
#include "review/cache.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

bool refresh_github_threads(ServerState& state, const std::filesystem::path& root, const github::PullRef& pull) {
  if (!github::github_on()) return false;
  std::vector<model::GithubThread> threads;
  // A failed fetch returns before the cache is touched, so a network error never replaces known
  // threads with an empty list.
  try {
    threads = github::fetch_review_threads(pull);
  } catch (const Error&) {
    return false;  // shown again after the next refresh that reaches GitHub
  }
  return state.reviews->store_github_threads(root, std::move(threads));
}

}  // namespace zenip::server
