#pragma once
// A caller whose identity holds only what a test sets: every variable the command line
// reads for the caller's identity unset, and the working folder a fresh temporary folder
// outside any repository (so `cwd` is that folder and no `repo` or `branch` joins it).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/scoped.hpp"

namespace zenip::testing {

class QuietCaller {
 public:
  QuietCaller() : old_(std::filesystem::current_path()) {
    for (const char* name : {"CLAUDECODE", "CLAUDE_CODE_EXECPATH", "CLAUDE_EFFORT", "CLAUDE_PID", "TERM_PROGRAM",
                             "KITTY_WINDOW_ID", "ALACRITTY_WINDOW_ID", "ALACRITTY_SOCKET", "HERDR_WORKSPACE_ID",
                             "HERDR_TAB_ID"}) {
      unset_.push_back(std::make_unique<ScopedEnv>(name, static_cast<const char*>(nullptr)));
    }
    std::filesystem::current_path(folder_.path());
  }
  ~QuietCaller() { std::filesystem::current_path(old_); }
  QuietCaller(const QuietCaller&) = delete;
  QuietCaller& operator=(const QuietCaller&) = delete;

  // `"cwd":"<folder>"`, as the caller's JSON holds it.
  std::string cwd_member() const { return "\"cwd\":\"" + std::filesystem::current_path().string() + "\""; }

 private:
  std::filesystem::path old_;
  TempDir folder_;
  std::vector<std::unique_ptr<ScopedEnv>> unset_;
};

}  // namespace zenip::testing
