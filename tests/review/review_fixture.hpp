#pragma once
// A repository for the review tests, made with the real git: main pushed to a bare
// origin (so origin/main exists), and feature/x checked out with one commit that
// changes line 10 of src/app.txt and adds notes.md. Fixed dates, a temporary HOME.
#include <filesystem>
#include <string>

#include "git/fixture.hpp"

namespace zenip::testing {

// "line 1" .. "line 20", one per line.
inline std::string numbered_lines(int count, int changed = 0, const std::string& change = "") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i == changed ? change : "line " + std::to_string(i)) + "\n";
  return text;
}

struct ReviewRepo {
  TempDir dir;
  GitEnvironment env{dir / "home"};
  std::filesystem::path repo = dir / "repo";
  std::filesystem::path origin = dir / "origin.git";

  ReviewRepo() {
    std::filesystem::create_directories(repo);
    sh(dir.path(), "git init -q --bare " + origin.string());
    sh(repo, "git init -q -b main");
    write_text(repo / "src/app.txt", numbered_lines(20));
    write_text(repo / ".gitignore", "*.log\n");
    sh(repo, "git add -A");
    commit_at(repo, 1, "first");
    sh(repo, "git remote add origin " + origin.string());
    sh(repo, "git push -q origin main && git fetch -q origin");
    sh(repo, "git checkout -q -b feature/x");
    write_text(repo / "src/app.txt", numbered_lines(20, 10, "line ten"));
    write_text(repo / "notes.md", "# Notes\n\nsome\n");
    sh(repo, "git add -A");
    commit_at(repo, 2, "feature work");
  }

  std::string head() const { return sh(repo, "git rev-parse HEAD").substr(0, 40); }
  std::string rev(const std::string& name) const { return sh(repo, "git rev-parse " + name).substr(0, 40); }
  void commit(int day, const std::string& message) {
    sh(repo, "git add -A");
    commit_at(repo, day, message);
  }
};

}  // namespace zenip::testing
