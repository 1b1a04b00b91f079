/*
 * Finds and starts outside programs, above all `gh`, and turns what they print into JSON, a commit
 * id or an error. run_gh is the one place that starts `gh`: run_gh_graphql builds its arguments
 * with graphql_arguments and reads the answer as JSON, and RefCommits::commit_of asks for a single
 * commit and keeps it for a while. The two treat trouble differently, as run_gh_graphql throws an
 * Error with the reason and commit_of gives none. The only state is the table of RefCommits,
 * guarded by its mutex, which is not held while `gh` runs.
 */
#include "github/gh_runner.hpp"

#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/process.hpp"
#include "core/program_output.hpp"
#include "core/text.hpp"
#include "github/switch.hpp"

namespace zenip::github {
namespace {

namespace stdfs = std::filesystem;

// The check for a regular file is needed because access with X_OK also succeeds for a folder that
// may be entered.
bool is_executable_file(const stdfs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && os::access(path.c_str(), X_OK) == 0;
}

// GitHub's own error messages of an answer, joined by "; "; empty when there are none.
std::string graphql_error_messages(const json::value& answer) {
  if (!answer.is_object()) return {};
  const auto* errors = answer.as_object().if_contains("errors");
  if (!errors || !errors->is_array()) return {};
  std::string joined;
  for (const auto& element : errors->as_array()) {
    const auto* message = element.is_object() ? element.as_object().if_contains("message") : nullptr;
    if (!message || !message->is_string()) continue;
    if (!joined.empty()) joined += "; ";
    joined += std::string(message->as_string());
  }
  return joined;
}

// Unreadable output gives none instead of an error, so that run_gh_graphql can first look at the
// exit code, which explains more.
std::optional<json::value> read_one_document(const std::string& output) {
  try {
    return json::parse(output);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Does not look for ".." inside the text; commit_of tests that itself.
bool is_plain_ref_text(std::string_view text) {
  if (text.empty() || text.front() == '-' || text.front() == '.' || text.front() == '/') return false;
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '/' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool is_plain_repository(std::string_view repo) {
  const auto slash = repo.find('/');
  if (slash == std::string_view::npos) return false;
  return is_github_name(repo.substr(0, slash)) && is_github_name(repo.substr(slash + 1));
}

// Full ids only: an abbreviated hash or any other text `gh` prints is refused.
bool is_commit_id(std::string_view text) {
  if (text.size() != 40) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

stdfs::path find_program_on_path(std::string_view name) {
  if (auto found = process::find_program(std::string(name)); found && is_executable_file(*found)) return *found;
  // Only whether the variable is set counts, not its value.
  if (!std::getenv("ZENIP_PATH_ONLY")) {
    for (const char* folder : {"/opt/homebrew/bin", "/usr/local/bin"}) {
      stdfs::path candidate = stdfs::path(folder) / std::string(name);
      if (is_executable_file(candidate)) return candidate;
    }
  }
  return stdfs::path(std::string(name));
}

std::string run_program_with_timeout(std::chrono::milliseconds limit, std::string_view program,
                                     const std::vector<std::string>& arguments) {
  auto output = process::output_of(program, find_program_on_path(program), arguments, limit);
  if (!output) throw Error(std::move(output.error()));
  return std::move(*output);
}

process::Result run_gh(const std::vector<std::string>& arguments) {
  process::Command command;
  command.argv.push_back(find_program_on_path("gh").string());
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  // With no input to read, `gh` cannot sit waiting for an answer to a prompt.
  command.stdin_mode = process::Stdin::null;
  command.timeout = gh_time_limit;
  try {
    return process::run(command);
  } catch (const Error& error) {
    throw Error("gh could not be started", Error(process::start_failure_words(error)));
  }
}

std::vector<std::string> graphql_arguments(std::string_view query, const std::vector<GraphqlField>& fields) {
  std::vector<std::string> arguments{"api", "graphql", "-f", "query=" + std::string(query)};
  for (const auto& field : fields) {
    arguments.push_back(field.typed ? "-F" : "-f");
    arguments.push_back(field.name + "=" + field.value);
  }
  return arguments;
}

// The order of the checks picks the most telling error. A run past the limit may have left partial
// output, so that comes first. GitHub's own messages come before the exit code, since an answer
// with errors can come with a failing exit, and missing JSON is reported only when `gh` itself
// claimed success.
json::value run_gh_graphql(std::string_view query, const std::vector<GraphqlField>& fields) {
  auto result = run_gh(graphql_arguments(query, fields));
  if (result.timed_out) throw Error("gh did not answer in time");
  auto answer = read_one_document(result.stdout_text);
  if (answer) {
    if (auto messages = graphql_error_messages(*answer); !messages.empty()) throw Error("GitHub: " + messages);
  }
  if (result.exit_code != 0) {
    throw Error("gh: " + std::string(text::trim(text::from_utf8_lossy(result.stderr_text))));
  }
  if (!answer) throw Error("gh answered with no JSON");
  return std::move(*answer);
}

// "a/b/c" gives "a" and "b/c".
std::pair<std::string, std::string> split_repository(std::string_view repo) {
  const auto slash = repo.find('/');
  if (slash == std::string_view::npos) throw Error("`" + std::string(repo) + "` names no repository");
  return {std::string(repo.substr(0, slash)), std::string(repo.substr(slash + 1))};
}

std::vector<GraphqlField> pull_request_fields(const PullRef& pull) {
  auto [owner, name] = split_repository(pull.repo);
  return {
      {"owner", std::move(owner), false},
      {"name", std::move(name), false},
      {"number", std::to_string(pull.number), true},
  };
}

std::optional<std::string> RefCommits::commit_of(std::string_view repo, std::string_view ref) {
  // Both texts become part of the API path below, so they are tested before anything else is done
  // with them.
  if (!is_plain_repository(repo) || !is_plain_ref_text(ref) || ref.find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  // Asked before the table, so a kept commit is not given out either while GitHub is off.
  if (!github_on()) return std::nullopt;
  const auto key = std::make_pair(std::string(repo), std::string(ref));
  {
    // The lock ends with this block, since the run below can take seconds. Two threads that miss
    // the same pair may therefore both start `gh`; the later answer replaces the earlier one.
    std::lock_guard lock(mutex_);
    if (auto found = entries_.find(key);
        found != entries_.end() && clock::steady_now() - found->second.fetched_at < std::chrono::seconds(60)) {
      return found->second.commit;
    }
  }
  process::Result result;
  try {
    result = run_gh({"api", "repos/" + key.first + "/commits/" + key.second, "--jq", ".sha"});
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!result.success()) return std::nullopt;
  std::string commit(text::trim(text::from_utf8_lossy(result.stdout_text)));
  if (!is_commit_id(commit)) return std::nullopt;
  std::lock_guard lock(mutex_);
  // Only a good answer is kept, timed from its arrival. After a failure the next call starts `gh`
  // again.
  entries_[key] = Kept{commit, clock::steady_now()};
  return commit;
}

}  // namespace zenip::github
