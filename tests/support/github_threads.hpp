// Small GitHub review threads and line references for the tests of what a human's
// message brings along from GitHub's reviews.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "model/reviews/github_thread.hpp"
#include "model/shared/reference.hpp"

namespace zenip::testing {

// One thread by "octo" on lines start..end of path.
inline model::GithubThread github_thread(std::string path, std::uint32_t start, std::uint32_t end, std::string body) {
  model::GithubThread thread;
  thread.id = "t-" + path + std::to_string(start);
  thread.path = std::move(path);
  thread.start = start;
  thread.end = end;
  model::GithubComment comment;
  comment.author = "octo";
  comment.body = std::move(body);
  thread.comments.push_back(comment);
  return thread;
}

// Reference n to path in the repository at root.
inline model::Reference file_reference(std::uint32_t n, const std::filesystem::path& root, const std::string& path,
                                       model::Anchor anchor) {
  model::Reference reference;
  reference.n = n;
  reference.anchor = std::move(anchor);
  reference.file = model::FileRef{root, "node", root / path, std::nullopt};
  return reference;
}

// Lines start..end, on one side of a diff or none.
inline model::AnchorSource lines(std::uint32_t start, std::uint32_t end, std::optional<model::Side> side) {
  model::AnchorSource source;
  source.start_line = start;
  source.end_line = end;
  source.side = side;
  return source;
}

}  // namespace zenip::testing
