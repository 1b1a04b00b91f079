/*
 * Carries out check steps by running programs and looking at folders. A table pairs an integration
 * id and a step name with a function, and local_step_action picks that function for the caller or
 * gives null when no row fits. Many of the functions go through run_check_program and turn its
 * exit code and text into step_ok or step_failed, with a short word such as "signedout" or
 * "offline" telling the kind of failure. Others test what the user entered or call an operation of
 * CheckNeighbours, which may be unset. No state is kept between steps.
 */
#include "integrations/local_steps.hpp"

#include <array>
#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "integrations/find_program.hpp"
#include "settings/catalogue.hpp"
#include "integrations/neighbours.hpp"
#include "integrations/start_error.hpp"
#include "integrations/steps.hpp"
#include "settings/settings.hpp"

namespace zenip::integrations {
namespace {

namespace stdfs = std::filesystem;

// An empty result means the id has no program for the general `installed` step, and
// local_step_action relies on that to refuse the "*" row. Several ids may share one program: jira
// and confluence both give "acli".
std::string_view installed_program(std::string_view id) {
  if (id == "jira" || id == "confluence") return "acli";
  if (id == "github") return "gh";
  if (id == "gitlab") return "glab";
  if (id == "skill" || id == "claude-hooks" || id == "agent-claude") return "claude";
  if (id == "opencode" || id == "agent-opencode") return "opencode";
  if (id == "agent-codex") return "codex";
  return "";
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Login and test both take the host from here, so they ask the same server when none was entered.
std::string gitlab_host_or_default(const CheckInputs& inputs) {
  return check_input(inputs, "host").value_or(std::string(settings::public_gitlab_host));
}

// Gives the result of a run: ok with its output on success, else failed with `fail`.
CheckResult by_success(std::string_view step, const CheckProgramRun& run, std::string_view fail) {
  if (run.success) return step_ok(step, run.output);
  return step_failed(step, fail, run.output);
}

// A program counts as installed only if it is found and `--version` exits with 0; one that is
// found but cannot run ends as "missing" too, with its own output as the explanation.
CheckResult installed(const CheckNeighbours&, std::string_view id, std::string_view step, const CheckInputs&) {
  std::string program(installed_program(id));
  auto found = integrations::agent_search_path(program);
  if (!found) return step_failed(step, "missing", program + ": command not found");
  auto run = run_check_program(found->string(), {"--version"});
  if (!run.success) return step_failed(step, "missing", run.output);
  return step_ok(step, "$ " + program + " --version\n" + run.output);
}

// A typed path wins when it exists and is not a folder; it is not run here. Otherwise the lookup
// with the saved herdr settings decides, so the path reported can differ from the one typed.
CheckResult herdr_installed(const CheckNeighbours&, std::string_view,
                            std::string_view step, const CheckInputs& inputs) {
  if (auto typed = inputs.find("path"); typed != inputs.end() && !typed->second.empty()) {
    stdfs::path path(home_path::expanded(typed->second));
    std::error_code error;
    if (fs::exists(path, error) && !fs::is_directory(path, error)) return step_ok(step, path.string());
  }
  auto found = integrations::find_herdr(settings::load_config_or_default().herdr);
  if (!found) return step_failed(step, "path", "herdr is not on the server's PATH");
  return step_ok(step, found->string());
}

// A typed path is used as it stands, with no lookup to fall back on, so one that cannot be started
// ends as "offline". "path" is reported only when nothing was typed and the lookup finds nothing.
CheckResult herdr_panes(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs& inputs) {
  std::optional<stdfs::path> program;
  if (auto typed = check_input(inputs, "path")) {
    program = home_path::expanded(*typed);
  } else {
    program = integrations::find_herdr(settings::load_config_or_default().herdr);
  }
  if (!program) return step_failed(step, "path", "herdr not found");
  return by_success(step, run_check_program(program->string(), {"pane", "list"}), "offline");
}

// Superwhisper is an application of the other platform, found there through its
// index of applications; Linux has neither, so the step finds it missing, as where
// that index is.
CheckResult superwhisper_installed(const CheckNeighbours&, std::string_view,
                                   std::string_view step, const CheckInputs&) {
  return step_failed(step, "missing", "");
}

CheckResult github_login(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs&) {
  auto run = run_check_program("gh", {"auth", "status"});
  if (!run.success) return step_failed(step, "signedout", run.output);
  // Being signed in is not enough when the output lists scopes without 'repo'. The quotes are part
  // of the search, so "Token scopes: 'gist', 'public_repo'" fails as "scopes". Output that lists
  // no scopes at all passes.
  if (contains(run.output, "Token scopes") && !contains(run.output, "'repo'")) {
    return step_failed(step, "scopes", run.output);
  }
  return step_ok(step, run.output);
}

// Reads the title of one fixed public pull request, so the result does not depend on which
// repositories the user has. A refusal that mentions SAML becomes "sso"; every other failure, a
// timeout included, becomes "offline".
CheckResult github_test(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs&) {
  auto run = run_check_program("gh", {"api", "repos/cli/cli/pulls/1", "--jq", ".title"});
  if (run.success) return step_ok(step, run.output);
  return step_failed(step, contains(run.output, "SAML") ? "sso" : "offline", run.output);
}

CheckResult gitlab_login(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs& inputs) {
  return by_success(step, run_check_program("glab", {"auth", "status", "--hostname", gitlab_host_or_default(inputs)}),
                    "signedout");
}

// Only the exit code counts: an account that is a member of no project still passes, unlike an
// empty list in jira_test.
CheckResult gitlab_test(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs& inputs) {
  return by_success(step,
                    run_check_program("glab", {"api", "projects?membership=true&per_page=1", "--hostname",
                                               gitlab_host_or_default(inputs)}),
                    "offline");
}

// The site of a "Site: ..." line of `acli ... auth status`.
std::optional<std::string> site_line(std::string_view output) {
  // The first matching line wins: "Account: a\n  Site: b\n" gives "b". A "Site:" with nothing
  // after it gives an empty text, which still counts as found.
  while (!output.empty()) {
    std::size_t end = output.find('\n');
    std::string_view line = text::trim(output.substr(0, end));
    if (line.size() > 4 && line.starts_with("Site:")) return std::string(text::trim(line.substr(5)));
    // The last line has been examined by now. Without this break, npos + 1 would wrap to 0,
    // nothing would be removed and the loop would not end.
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return std::nullopt;
}

// The id is the first argument to acli, so one function serves jira and confluence. A run that
// succeeds but names no site counts as signed out, because the site is the value this step hands
// on.
CheckResult atlassian_login(const CheckNeighbours&, std::string_view id, std::string_view step, const CheckInputs&) {
  auto run = run_check_program("acli", {std::string(id), "auth", "status"});
  auto site = site_line(run.output);
  if (!run.success || !site) return step_failed(step, "signedout", run.output);
  return with_value(step_ok(step, run.output), *site);
}

CheckResult jira_test(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs&) {
  auto run = run_check_program("acli", {"jira", "project", "list", "--limit", "1", "--json"});
  if (!run.success) return step_failed(step, "offline", run.output);
  std::string_view listed = text::trim(run.output);
  // A successful run may still list nothing, and that is told apart from "offline".
  if (listed.empty() || listed == "[]") return step_failed(step, "empty", run.output);
  return step_ok(step, run.output);
}

CheckResult confluence_test(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs&) {
  return by_success(step, run_check_program("acli", {"confluence", "space", "list", "--limit", "1", "--json"}),
                    "offline");
}

// `host` of gitlab, `site` of jira, `folder` of superwhisper.
CheckResult entered_value(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs& inputs) {
  // The step's name is also the input's name, which lets one function serve three rows of the
  // table.
  auto value = check_input(inputs, step);
  if (!value) return step_failed(step, "empty", fmt::format("no {} given", step));
  if (step == "folder") {
    std::error_code error;
    // The expanded path is only tested; the value handed on below stays as the user typed it.
    if (!fs::is_directory(home_path::expanded(*value), error))
      return step_failed(step, "nofolder", *value + ": no such folder");
  }
  return with_value(step_ok(step, *value), *value);
}

// A recording is a folder with a UTF-8 name holding the file meta.json.
std::optional<std::size_t> count_recordings(const stdfs::path& folder) {
  // No value means the folder could not be read, while 0 means it was read and holds no recording.
  // A folder with a/meta.json, an empty b and a file c.txt gives 1.
  std::error_code error;
  const auto entries = fs::folder_entries(folder, error);
  if (error) return std::nullopt;
  std::size_t count = 0;
  for (const auto& entry : entries) {
    std::error_code ignored;
    if (text::is_valid_utf8(entry.path().filename().native()) &&
        fs::is_regular_file(entry.path() / "meta.json", ignored)) {
      ++count;
    }
  }
  return count;
}

// A typed folder comes before the one from `neighbours`. No folder, an unreadable one and one
// without recordings all end as "empty".
CheckResult superwhisper_recent(const CheckNeighbours& neighbours, std::string_view,
                                std::string_view step, const CheckInputs& inputs) {
  std::optional<stdfs::path> folder;
  if (auto typed = check_input(inputs, "folder")) {
    folder = home_path::expanded(*typed);
  } else {
    const auto& recordings_dir = neighbours.superwhisper_recordings_dir;
    // Calling an unset std::function throws, so it is tested first.
    if (!recordings_dir) return step_failed(step, "empty", not_available("the Superwhisper recordings folder"));
    folder = recordings_dir();
  }
  std::string shown = folder ? folder->string() : "";
  auto count = folder ? count_recordings(*folder) : std::nullopt;
  if (!count || *count == 0) return step_failed(step, "empty", "no recordings in " + shown);
  return step_ok(step, fmt::format("{} recordings", *count));
}

CheckResult editors_find(const CheckNeighbours& neighbours, std::string_view,
                         std::string_view step, const CheckInputs&) {
  const auto& installed_ides = neighbours.installed_ides;
  // An operation that was not filled in gives the same "none" as an empty list; only the message
  // differs.
  if (!installed_ides) return step_failed(step, "none", not_available("the editors' application lookup"));
  std::string out;
  for (const auto& name : installed_ides(integrations::app_lookup(fs::temp_directory_path()))) {
    if (!out.empty()) out += '\n';
    out += name;
  }
  if (out.empty()) return step_failed(step, "none", "no IDE found");
  return step_ok(step, out);
}

// Finding `code` is enough here; it is not started.
CheckResult editors_code(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs&) {
  auto found = integrations::agent_search_path("code");
  if (!found) return step_failed(step, "missing", "code is not on PATH");
  return step_ok(step, found->string());
}

// One row of the table below. Its texts are views of literals, so nothing has to own them.
struct LocalStep {
  std::string_view id;  // "*": any id with a program of its own for `installed`
  std::string_view step;
  StepAction action;
};

// The first fitting row wins, so an id's own `installed` row belongs above the "*" row, or the
// general one could take its place. The size is written out and has to grow with each new row.
constexpr std::array<LocalStep, 18> local_steps{{
    {"herdr", "installed", herdr_installed},
    {"superwhisper", "installed", superwhisper_installed},
    {"*", "installed", installed},
    {"herdr", "panes", herdr_panes},
    {"github", "login", github_login},
    {"github", "test", github_test},
    {"gitlab", "login", gitlab_login},
    {"gitlab", "test", gitlab_test},
    {"gitlab", "host", entered_value},
    {"jira", "login", atlassian_login},
    {"jira", "site", entered_value},
    {"jira", "test", jira_test},
    {"confluence", "login", atlassian_login},
    {"confluence", "test", confluence_test},
    {"superwhisper", "folder", entered_value},
    {"superwhisper", "recent", superwhisper_recent},
    {"editors", "find", editors_find},
    {"editors", "code", editors_code},
}};

}  // namespace

// An Error from starting the program becomes an unsuccessful run with a message, so the steps need
// no handling of their own. Messages use the name as given, not the path found for it.
CheckProgramRun run_check_program(std::string_view program, const std::vector<std::string>& args) {
  std::string name(program);
  std::string path = name;
  if (name.find('/') == std::string::npos) {
    auto found = integrations::agent_search_path(name);
    if (!found) return {false, name + ": command not found"};
    path = found->string();
  }
  process::Command command{
      .argv = {path},
      .env = {{"HERDR_PANE_ID", std::nullopt}},
      .stdin_mode = process::Stdin::null,
      .timeout = std::chrono::seconds(check_program_seconds),
  };
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error& error) {
    return {false, name + ": " + start_failure_reason(error).message()};
  }
  // This comes before the output is used: what an overrunning program had printed so far is
  // dropped.
  if (result.timed_out) return {false, fmt::format("{} did not answer within {} s", name, check_program_seconds)};
  std::string output(text::trim(text::from_utf8_lossy(result.stdout_text)));
  std::string errors(text::trim(text::from_utf8_lossy(result.stderr_text)));
  // Output "a" and errors "b" give "a\nb"; with no output the result is just "b". Errors are kept
  // on success too, so a step can search both.
  if (!errors.empty()) output += (output.empty() ? "" : "\n") + errors;
  return {result.exit_code == 0, std::move(output)};
}

// For "gitlab" and "installed" the "*" row fits, as the id has the program "glab". "slack" has
// none, so the result is null, which the caller has to test before calling.
StepAction local_step_action(std::string_view id, std::string_view step) {
  for (const auto& entry : local_steps) {
    if (entry.step != step) continue;
    if (entry.id == id) return entry.action;
    if (entry.id == "*" && !installed_program(id).empty()) return entry.action;
  }
  return nullptr;
}

}  // namespace zenip::integrations
