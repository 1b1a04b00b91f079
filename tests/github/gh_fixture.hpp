#pragma once
// The gh stand-in first on PATH for in-process tests, with its call log and a home
// folder whose config.toml turns GitHub on (or leaves it off).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {

// The message of the error the action throws, or "(no error)".
inline std::string message_of_call(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

struct GhFixture {
  TempDir dir;  // first: the variables below point into it
  explicit GhFixture(bool github_on = true)
      : path("PATH", std::string(ZENIP_FAKES_DIR) + "/gh:" + std::getenv("PATH")),
        path_only("ZENIP_PATH_ONLY", "1"),
        log("ZENIP_GH_LOG", (dir / "gh.log").string()),
        state("GH_STATE", dir.path().string()),
        home("ZENIP_HOME", (dir / "home").string()) {
    std::filesystem::create_directories(dir / "home");
    if (github_on) fs::write_file_atomic(dir / "home" / "config.toml", "[github]\nenabled = true\n");
  }

  // The logged calls, one argv line each.
  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::error_code error;
    if (!std::filesystem::exists(dir / "gh.log", error)) return lines;
    const auto log = fs::read_file(dir / "gh.log");
    for (auto line : text::split_lines(log)) {
      if (!line.empty()) lines.emplace_back(line);
    }
    return lines;
  }

  ScopedEnv path;
  ScopedEnv path_only;
  ScopedEnv log;
  ScopedEnv state;
  ScopedEnv home;
};

}  // namespace zenip::testing
