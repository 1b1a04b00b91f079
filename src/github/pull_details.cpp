#include "github/pull_details.hpp"

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "git/worktrees.hpp"

namespace zenip::github {

namespace {

std::string text_field(const json::object& object, std::string_view key) {
  auto found = object.find(key);
  if (found == object.end() || !found->value().is_string()) throw Error("gh answered with no JSON");
  return std::string(found->value().get_string());
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = text::ascii_lower(c);
  return out;
}

}  // namespace

PullDetails pull_request_of_branch(std::string_view text) {
  auto pull = parse_pull_reference(text);
  if (!pull) throw Error(std::string(text) + " is no link to a pull request");
  std::string url = pull_url(*pull);
  process::Command command;
  command.argv = {"gh", "pr", "view", url, "--json", "number,title,baseRefName,headRefName"};
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error&) {
    throw Error("gh could not be started");
  }
  if (!result.success()) {
    throw Error("gh pr view " + url + ": " + std::string(text::trim(result.stderr_text)));
  }
  json::value answer;
  try {
    answer = json::parse(result.stdout_text);
  } catch (const Error&) {
    throw Error("gh answered with no JSON");
  }
  if (!answer.is_object()) throw Error("gh answered with no JSON");
  const auto& object = answer.as_object();
  PullDetails details;
  details.pull = *pull;
  if (auto number = object.find("number"); number != object.end() && number->value().is_number()) {
    details.pull.number = number->value().to_number<std::uint64_t>();
  }
  details.title = text_field(object, "title");
  details.base = text_field(object, "baseRefName");
  details.head = text_field(object, "headRefName");
  return details;
}

std::optional<std::string> github_repo_of_remote(std::string_view address) {
  address = text::trim(address);
  std::string_view rest;
  for (std::string_view prefix : {"https://github.com/", "http://github.com/", "ssh://git@github.com/",
                                  "git@github.com:", "git://github.com/"}) {
    if (address.starts_with(prefix)) {
      rest = address.substr(prefix.size());
      break;
    }
  }
  if (rest.empty()) return std::nullopt;
  while (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.ends_with(".git")) rest.remove_suffix(4);
  auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto owner = rest.substr(0, slash);
  auto name = rest.substr(slash + 1);
  if (!is_github_name(owner) || !is_github_name(name)) return std::nullopt;
  return lower(rest);
}

std::string pull_head_ref(std::uint64_t number) { return "refs/zenip/pull/" + std::to_string(number); }

void fetch_pull_head(const git::GitChoice& choice, const std::filesystem::path& folder, std::uint64_t number,
                     std::string_view base) {
  if (base.starts_with('-')) throw Error(std::string(base) + " is no commit");
  std::string n = std::to_string(number);
  git::git_fetch(choice, folder, "origin",
                 {"+refs/pull/" + n + "/head:" + pull_head_ref(number),
                  "+refs/heads/" + std::string(base) + ":refs/remotes/origin/" + std::string(base)});
}

}  // namespace zenip::github
