// What GitHub reviewers said on the lines a human's message refers to, from the
// reviews' cache: threads on overlapping lines of the same side, or on the whole file
// for a reference to the whole file; outdated threads, other files and other
// repositories are left out; long bodies are cut.
#include <gtest/gtest.h>

#include "core/record.hpp"
#include "model/reviews/github_thread.hpp"
#include "review/cache.hpp"
#include "server/github_feature/github_push_lines.hpp"
#include "support/github_threads.hpp"

namespace zenip::server::testing {
namespace {

using zenip::testing::file_reference;
using zenip::testing::github_thread;
using zenip::testing::lines;

TEST(GithubReviewPushLines, ThreadsOnTheSameLinesAndSideOrOnTheWholeFile) {
  const std::filesystem::path root = "/work/repo";
  std::vector<model::GithubThread> threads;
  // The line break and the blanks after it come out as a single space in the expected line, so one
  // thread stays on one line.
  threads.push_back(github_thread("src/a.js", 12, 20, "Overlaps\n  the reference"));
  // Same lines as the thread before, so the side alone decides which reference gets it.
  threads.push_back(github_thread("src/a.js", 12, 20, "old side"));
  threads.back().side = model::Side::old_side;
  threads.push_back(github_thread("src/a.js", 8, 10, "outdated"));
  threads.back().outdated = true;
  threads.push_back(github_thread("src/a.js", 0, 0, "on the whole file"));
  threads.back().on_file = true;
  // Lies exactly on the lines asked for, so the path alone rules it out.
  threads.push_back(github_thread("src/b.js", 10, 12, "another file"));
  threads.push_back(github_thread("src/a.js", 1, 10, std::string(601, 'x')));
  threads.back().resolved = true;
  model::GithubComment pending;
  pending.author = "me";
  pending.body = "agreed";
  pending.pending = true;
  threads.back().comments.push_back(pending);
  review::ReviewCache cache;
  cache.store_github_threads(root, threads);

  struct Case {
    const char* name;
    model::Reference reference;
    std::vector<std::string> lines;
  };
  // The first 600 characters stay and three dots follow. The comments of a thread are joined by a
  // middle dot, and a pending one is marked after its author.
  const std::string long_body = "  on GitHub at ref [1], resolved: octo: \"" + std::string(600, 'x') + "...\" \u00B7 me, pending: \"agreed\"";
  const std::vector<Case> cases = {
      {"lines 10 to 12 on the new side", file_reference(1, root, "src/a.js", lines(10, 12, model::Side::new_side)),
       {"  on GitHub at ref [1]: octo: \"Overlaps the reference\"", long_body}},
      {"no side counts as the new side", file_reference(1, root, "src/a.js", lines(10, 12, std::nullopt)),
       {"  on GitHub at ref [1]: octo: \"Overlaps the reference\"", long_body}},
      {"the old side", file_reference(2, root, "src/a.js", lines(13, 13, model::Side::old_side)),
       {"  on GitHub at ref [2]: octo: \"old side\""}},
      {"the whole file", file_reference(3, root, "src/a.js", model::AnchorDocument{}),
       {"  on GitHub at ref [3]: octo: \"on the whole file\""}},
      {"a part of the document", file_reference(3, root, "src/a.js", model::AnchorDocument{"checks"}), {}},
      {"lines next to the threads", file_reference(4, root, "src/a.js", lines(21, 30, model::Side::new_side)), {}},
      {"a file outside the root", file_reference(5, root, "../elsewhere/src/a.js", lines(10, 12, std::nullopt)), {}},
      {"another repository", file_reference(6, "/work/other", "src/a.js", lines(10, 12, std::nullopt)), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(server::github_review_push_lines(cache, {c.reference}), c.lines) << c.name;
  }
}

}  // namespace
}  // namespace zenip::server::testing
