/*
 * Turns "~" paths into paths below the home folder and shortens paths back for display. Each
 * function reads the environment anew through one helper that treats an unset and an empty
 * variable alike, so a changed HOME takes effect on the next call. The expanding functions differ
 * in which prefixes they take and in what they answer without a home; the two shortening ones
 * differ in comparing text or path names.
 */
#include "core/home_path.hpp"

#include <cstdlib>
#include <utility>

#include "core/error.hpp"
#include "core/text.hpp"

namespace zenip::home_path {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<std::string> home() { return variable("HOME"); }

std::optional<std::filesystem::path> home_folder() {
  auto folder = home();
  if (!folder) return std::nullopt;
  return std::filesystem::path(std::move(*folder));
}

std::filesystem::path home_folder_or_fail() {
  auto folder = home_folder();
  if (!folder) throw Error("HOME is not set");
  return std::move(*folder);
}

std::optional<std::filesystem::path> below_home(std::string_view path) {
  if (!path.starts_with("~/")) return std::nullopt;
  const auto folder = home();
  if (!folder) return std::nullopt;
  return std::filesystem::path(*folder) / path.substr(2);
}

std::string expanded(std::string_view path) {
  if (auto below = below_home(path)) return below->string();
  return std::string(path);
}

std::string expanded_typed(std::string_view path) {
  if (path != "~" && !path.starts_with("~/") && !path.starts_with("~\\")) return std::string(path);
  auto folder = home();
  if (!folder) folder = variable("USERPROFILE");
  if (!folder) return std::string(path);
  // Answered before the join because substr(2) throws on a one-character text; both "~/" and "~\"
  // are two bytes long, so one cut serves them.
  if (path == "~") return *folder;
  return (std::filesystem::path(*folder) / path.substr(2)).string();
}

std::string expanded_or_rest(std::string_view path) {
  if (!path.starts_with("~/")) return std::string(path);
  return (std::filesystem::path(home().value_or("")) / path.substr(2)).string();
}

std::string expanded_in_text(std::string_view element) {
  if (!element.starts_with("~/")) return std::string(element);
  const auto folder = home();
  if (!folder || !text::is_valid_utf8(*folder)) return std::string(element);
  return *folder + "/" + std::string(element.substr(2));
}

std::string shortened(const std::filesystem::path& path) {
  std::string text = text::from_utf8_lossy(path.native());
  auto prefix = home();
  if (!prefix) return text;
  while (prefix->size() > 1 && prefix->back() == '/') prefix->pop_back();
  // The "/" after the prefix keeps a sibling out: with HOME "/home/ann", "/home/ann/x" becomes
  // "~/x" while "/home/annex" stays whole.
  if (*prefix == "/" || !text.starts_with(*prefix + "/") || text.size() == prefix->size() + 1) return text;
  return "~/" + text.substr(prefix->size() + 1);
}

std::string shortened_by_names(const std::filesystem::path& path) {
  std::string whole = text::from_utf8_lossy(path.native());
  const auto folder = home();
  if (!folder) return whole;
  auto at = path.begin();
  for (const auto& name : std::filesystem::path(*folder)) {
    if (name.empty()) continue;  // a trailing "/"
    if (at == path.end() || *at != name) return whole;
    ++at;
  }
  // Rebuilt name by name, so a doubled or trailing "/" in the path drops out: "/home/ann/a//b/"
  // gives "~/a/b".
  std::filesystem::path rest;
  for (; at != path.end(); ++at) {
    if (!at->empty()) rest /= *at;
  }
  // The path is HOME itself, which is shown whole rather than as a bare "~/".
  if (rest.empty()) return whole;
  return "~/" + text::from_utf8_lossy(rest.native());
}

}  // namespace zenip::home_path
