#include "links/acli_jira_site.hpp"

#include <chrono>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/process.hpp"
#include "core/text.hpp"

namespace zenip::links {
namespace {

std::string look_up_site() {
  process::Command command{
      .argv = {"acli", "jira", "auth", "status"},
      .timeout = std::chrono::seconds(120),
  };
  process::Result result = process::run(command);
  if (result.timed_out) throw Error("acli did not answer within 120 s");
  if (!result.success()) {
    std::string reason(text::trim(text::from_utf8_lossy(result.stderr_text)));
    throw Error(fmt::format("acli failed: {}", reason.empty() ? "no output" : reason));
  }
  std::string output = text::from_utf8_lossy(result.stdout_text);
  for (std::string_view line : text::split_lines(output)) {
    if (line.starts_with("Site:")) return std::string(text::trim(line.substr(5)));
  }
  throw Error("acli names no Jira site");
}

}  // namespace

std::string acli_jira_site() {
  static std::mutex lock;
  static std::optional<std::string> site;
  std::lock_guard hold(lock);
  if (!site) site = look_up_site();
  return *site;
}

}  // namespace zenip::links
