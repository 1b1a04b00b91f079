#pragma once
// Git run in a test's folder as a test author, for fixtures that need a real repository.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/process.hpp"

namespace zenip::testing {

// Runs `git -C folder arguments...` with a test author and returns what it printed, as
// it printed it; a failing git fails the test, naming the command and what git said.
inline std::string git_in(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
  process::Command command;
  command.argv = {"git", "-C", folder.string(), "-c", "user.name=Test", "-c", "user.email=test@example.org"};
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  auto result = process::run(command);
  std::string line = "git";
  for (const auto& word : arguments) line += " " + word;
  EXPECT_TRUE(result.success()) << line << ": " << result.stderr_text;
  return result.stdout_text;
}

// The same output with its last line feed cut: a hash, a branch, one line.
inline std::string git_line(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
  std::string out = git_in(folder, arguments);
  if (out.ends_with('\n')) out.pop_back();
  return out;
}

}  // namespace zenip::testing
