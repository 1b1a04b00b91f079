#pragma once
// The outside world of link lookups for a test: a fresh home, the link stand-ins
// (tests/fakes/links: gh, glab, acli, curl) alone on PATH, their calls recorded, and
// a keychain folder.
#include <string>
#include <vector>

#include "core/text.hpp"
#include "links/programs.hpp"
#include "support/scoped.hpp"

namespace zenip::links::testing {

class LinkFakes {
 public:
  LinkFakes()
      : home_env_("ZENIP_HOME", (dir / "home").string()),
        path_env_("PATH", std::string(ZENIP_FAKES_DIR) + "/links:/usr/bin:/bin"),
        path_only_("ZENIP_PATH_ONLY", "1"),
        log_env_("ZENIP_FAKE_LOG", (dir / "calls.log").string()),
        keychain_env_("ZENIP_KEYCHAIN_DIR", (dir / "keychain").string()) {}

  // The recorded calls, one line each: the program, a tab, its arguments tab separated.
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    std::string log = zenip::testing::read_text(dir / "calls.log");
    for (auto line : text::split_lines(log, text::LineEnds::final_feed_ends)) {
      out.emplace_back(line);
    }
    return out;
  }
  void store_secret(const std::string& integration, const std::string& secret) {
    zenip::testing::write_text(dir / "keychain" / ("zenip-" + integration), secret);
  }
  void write_config(const std::string& text) { zenip::testing::write_text(dir / "home" / "config.toml", text); }

  zenip::testing::TempDir dir;

 private:
  zenip::testing::ScopedEnv home_env_;
  zenip::testing::ScopedEnv path_env_;
  zenip::testing::ScopedEnv path_only_;
  zenip::testing::ScopedEnv log_env_;
  zenip::testing::ScopedEnv keychain_env_;
};

}  // namespace zenip::links::testing
