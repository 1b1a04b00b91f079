#pragma once
// Every call to GitHub goes through the `gh` program, which holds the login; the
// system keeps no token. Each call starts one `gh` child with its arguments as
// separate strings, no standard input, both outputs captured, and 10 seconds: past
// that its process group is killed ("gh did not answer in time"), so a hung `gh`
// never holds a handler, a page's card or a preview.
//
//   auto answer = github::run_gh_graphql(query, github::pull_request_fields(pull));
//
// All of it blocks the calling thread; the server calls it from its blocking pool.
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/process.hpp"
#include "github/pull_ref.hpp"

namespace zenip::github {

inline constexpr std::chrono::seconds gh_time_limit{10};

// The program to start for a name: the first file of that name on PATH; else (unless
// ZENIP_PATH_ONLY is set) in /opt/homebrew/bin, then /usr/local/bin; else the bare
// name for the system's own search.
std::filesystem::path find_program_on_path(std::string_view name);

// Runs the program to its end within the limit and gives its standard output (invalid
// UTF-8 replaced) when it exits with 0. Fails "{} did not answer in time", "{} could
// not be started: {}" with the system's text, or "{} failed: {}" with the first line
// of its error output ("no message" when it wrote none), each naming `program`.
std::string run_program_with_timeout(std::chrono::milliseconds limit, std::string_view program,
                                     const std::vector<std::string>& arguments);

// Runs gh with the arguments within the limit, both outputs captured. Fails "gh could
// not be started" over the system's text; a run past the limit comes back `timed_out`.
process::Result run_gh(const std::vector<std::string>& arguments);

// One variable of a GraphQL request. A typed field goes behind -F (GitHub receives a
// number); every other value goes behind -f and reaches GitHub as the very string,
// whatever it holds ("@file", "true", "123" included).
struct GraphqlField {
  std::string name;  // without the dollar sign
  std::string value;
  bool typed = false;
  bool operator==(const GraphqlField&) const = default;
};

// api graphql -f query=<query> then -F/-f name=value per field, in order.
std::vector<std::string> graphql_arguments(std::string_view query, const std::vector<GraphqlField>& fields);

// The JSON document gh printed. Fails "gh could not be started" (over the system's
// text), "gh did not answer in time", "GitHub: " and GitHub's error messages joined by
// "; " (whatever the exit status), "gh: " and gh's trimmed error output, or "gh
// answered with no JSON".
json::value run_gh_graphql(std::string_view query, const std::vector<GraphqlField>& fields);

// owner (raw), name (raw; further "/" stay in it), number (typed). Fails "`{}` names
// no repository" for a text without "/".
std::vector<GraphqlField> pull_request_fields(const PullRef& pull);

// Splits "owner/name" at its first "/"; fails "`{}` names no repository".
std::pair<std::string, std::string> split_repository(std::string_view repo);

// The commits refs name in GitHub repositories, as one server asked them.
class RefCommits {
 public:
  // The commit (40 hexadecimal digits) a ref names in a GitHub repository, kept 60
  // seconds per pair. None, without starting gh, while GitHub is off, for a repository
  // that is not owner/name of plain names, or for a ref that is not plain (begins with
  // "-", "." or "/", holds "..", a space or a character outside ASCII letters, digits,
  // "-", ".", "/", "_"); none also when gh fails or answers anything else.
  std::optional<std::string> commit_of(std::string_view repo, std::string_view ref);

 private:
  struct Kept {
    std::string commit;
    std::chrono::steady_clock::time_point fetched_at;
  };
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Kept> entries_;
};

}  // namespace zenip::github
