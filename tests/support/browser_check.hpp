#pragma once
// Whether a test can drive Debian's Chromium through playwright-core here: one answer for
// every test that opens the pages in a browser, so none skips where the others run.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/process.hpp"

namespace zenip::testing {

inline std::filesystem::path web_folder() {
  return std::filesystem::path(ZENIP_FIXTURES_DIR).parent_path().parent_path() / "web";
}

// Why the browser tests cannot run here, or nothing when they can.
inline std::optional<std::string> browser_missing() {
  if (!std::filesystem::exists("/usr/bin/chromium")) return "/usr/bin/chromium is absent: scripts/deps.sh installs it";
  auto node = process::find_program("node");
  if (!node) return "node is absent: scripts/deps.sh installs it";
  process::Command version;
  version.argv = {node->string(), "-p", "process.versions.node.split('.')[0]"};
  auto major = process::run(version).stdout_text;
  if (std::atoi(major.c_str()) < 18) return "playwright-core needs Node 18 or later, this is Node " + major;
  if (!std::filesystem::exists(web_folder() / "node_modules" / "playwright-core")) {
    return "web/node_modules lacks playwright-core: run scripts/deps.sh (npm ci in web/)";
  }
  return std::nullopt;
}

}  // namespace zenip::testing
