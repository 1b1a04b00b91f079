// Naming pull requests in text: web addresses, markdown links and the short form, the
// GitHub repository an origin points at, and a time-bounded fuzz loop over both.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "github/pull_details.hpp"
#include "github/pull_ref.hpp"

namespace zenip::testing {
namespace {

TEST(ParsePullReference, AcceptedAndRefusedForms) {
  struct Case {
    std::string text;
    std::optional<github::PullRef> pull;
  };
  const github::PullRef tool17{"acme/tool", 17};
  // The two forms differ on zero: an address with pull/0 is accepted, while acme/tool#0 is
  // refused. A plus sign before the number is allowed, a minus sign is not. Brackets and quotes
  // around a reference are ignored, but a leading space is not. The host must match exactly,
  // without www and in lower case, and a number too large for the type gives nothing instead of
  // wrapping around.
  const std::vector<Case> cases = {
      {"https://github.com/acme/tool/pull/17", tool17},
      {"<https://github.com/acme/tool/pull/17>", tool17},
      {"[the fix](https://github.com/acme/tool/pull/17)", tool17},
      {"https://github.com/acme/tool/pull/17/files?w=1#diff", tool17},
      {"acme/tool#17", tool17},
      {"[acme/tool#17]", tool17},
      {"\"acme/tool#17\"", tool17},
      {"acme/tool#+17", tool17},
      {"https://github.com/acme/tool/pull/0", github::PullRef{"acme/tool", 0}},
      {"acme/tool#0", std::nullopt},
      {"acme/tool#-3", std::nullopt},
      {"acme/tool#", std::nullopt},
      {"acme/tool#17a", std::nullopt},
      {"#17", std::nullopt},
      {"acme#17", std::nullopt},
      {"acme/.tool#17", std::nullopt},
      {"-acme/tool#17", std::nullopt},
      {"acme/tool/x#3", std::nullopt},
      {"https://github.com/acme/tool/issues/17", std::nullopt},
      {"https://www.github.com/acme/tool/pull/17", std::nullopt},
      {"https://GITHUB.COM/acme/tool/pull/17", std::nullopt},
      {" acme/tool#17", std::nullopt},
      {"acme/tool#99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(github::parse_pull_reference(c.text), c.pull) << c.text;
  EXPECT_EQ(github::pull_url(tool17), "https://github.com/acme/tool/pull/17");
}

TEST(GithubRepoOfRemote, HttpsAndSshFormsInLowerCase) {
  struct Case {
    std::string address;
    std::optional<std::string> repo;
  };
  // A final .git or slash is not part of the name, and capitals are lowered, so different
  // spellings of one origin compare equal. Another host, a local path or an address without a
  // repository name gives nothing.
  const std::vector<Case> cases = {
      {"https://github.com/Acme/Tool.git", "acme/tool"},
      {"git@github.com:acme/tool.git", "acme/tool"},
      {"ssh://git@github.com/acme/tool/", "acme/tool"},
      {"https://gitlab.com/acme/tool.git", std::nullopt},
      {"/srv/git/tool.git", std::nullopt},
      {"https://github.com/acme", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(github::github_repo_of_remote(c.address), c.repo) << c.address;
}

TEST(PullReferenceFuzz, NeverFailsAndAnswersOnlyValidNames) {
  // The seed is fixed, so a failing text turns up again on the next run if the loop gets as far.
  std::mt19937 random(58);
  // The characters of a real address, the marks that may surround one, and a byte that is never
  // valid UTF-8.
  const std::string alphabet = "https://github.com/acme/tool/pull/17#[]()<>\"'-._+0 \n\xff";
  const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < stop) {
    std::string text;
    // The length is drawn once, before the loop, and both ends are included, so empty text is
    // tried too.
    for (int i = std::uniform_int_distribution(0, 60)(random); i > 0; --i) {
      text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    }
    if (auto pull = github::parse_pull_reference(text)) {
      auto slash = pull->repo.find('/');
      // This has to stop the test: with no slash, slash + 1 wraps to 0 and the second check would
      // run on the whole name.
      ASSERT_NE(slash, std::string::npos) << text;
      EXPECT_TRUE(github::is_github_name(pull->repo.substr(0, slash))) << text;
      EXPECT_TRUE(github::is_github_name(pull->repo.substr(slash + 1))) << text;
    }
    (void)github::github_repo_of_remote(text);
  }
}

}  // namespace
}  // namespace zenip::testing
