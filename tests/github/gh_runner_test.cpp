// Running gh: the arguments of a GraphQL call (raw strings behind -f whatever they
// hold, numbers behind -F), its failures in their order of precedence, the program
// search, and the commit of a ref with its checks and its 60-second memory.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "github/gh_runner.hpp"
#include "github/gh_fixture.hpp"

namespace zenip::testing {
namespace {

TEST(GhGraphql, FieldsAreSentRawOrTypedInOrder) {
  GhFixture gh;
  const std::vector<github::GraphqlField> fields = {
      {"owner", "@/etc/passwd", false}, {"name", "true", false}, {"body", "123", false},
      {"path", "-x\ny", false},         {"empty", "", false},    {"number", "0", true}};
  EXPECT_EQ(github::graphql_arguments("query { x }", fields),
            (std::vector<std::string>{"api", "graphql", "-f", "query=query { x }", "-f", "owner=@/etc/passwd", "-f",
                                      "name=true", "-f", "body=123", "-f", "path=-x\ny", "-f", "empty=", "-F",
                                      "number=0"}));
  auto fields_of_pull = github::pull_request_fields({"acme/tools/x", 12});
  EXPECT_EQ(fields_of_pull, (std::vector<github::GraphqlField>{
                                {"owner", "acme", false}, {"name", "tools/x", false}, {"number", "12", true}}));
  EXPECT_EQ(message_of_call([] { github::pull_request_fields({"acme", 1}); }), "`acme` names no repository");
  github::run_gh_graphql("query { x }", fields);
  ASSERT_EQ(gh.calls().size(), 1u);
  EXPECT_EQ(gh.calls()[0],
            "api\tgraphql\t-f\tquery=query { x }\t-f\towner=@/etc/passwd\t-f\tname=true\t-f\tbody=123\t-f\tpath=-x\\ny\t-f\t"
            "empty=\t-F\tnumber=0");
}

TEST(GhGraphql, FailuresInTheirOrder) {
  GhFixture gh;
  struct Case {
    std::string answer;  // GH_ANSWER's content
    std::string exit;    // GH_EXIT
    std::string message;
  };
  const std::vector<Case> cases = {
      {R"({"errors":[{"message":"A"},{"x":1},{"message":"B"}]})", "1", "GitHub: A; B"},
      {R"({"data":null,"errors":[{"message":"only"}]})", "", "GitHub: only"},
      {R"({"data":{},"errors":[{"type":"NOT_FOUND"}]})", "", "(no error)"},
      {"not json", "1", "gh: gh: made to fail"},
      {"not json", "", "gh answered with no JSON"},
      {" \n{\"data\":{}}\r\n", "", "(no error)"},
  };
  for (const auto& c : cases) {
    fs::write_file_atomic(gh.dir / "answer.json", c.answer);
    ScopedEnv answer("GH_ANSWER", (gh.dir / "answer.json").string());
    ScopedEnv exit("GH_EXIT", c.exit.empty() ? nullptr : c.exit.c_str());
    EXPECT_EQ(message_of_call([] { github::run_gh_graphql("query", {}); }), c.message) << c.answer;
  }
}

TEST(GhGraphql, MissingGhCannotBeStarted) {
  GhFixture gh;
  ScopedEnv path("PATH", (gh.dir / "nothing").string());
  EXPECT_EQ(message_of_call([] { github::run_gh_graphql("query", {}); }),
            "gh could not be started: No such file or directory");
  EXPECT_EQ(message_of_call([] { github::run_program_with_timeout(std::chrono::seconds(1), "gh", {"x"}); }),
            "gh could not be started: No such file or directory");
  EXPECT_EQ(github::RefCommits().commit_of("acme/tool", "main"), std::nullopt);
}

TEST(GhProgram, TimeLimitAndFailureTexts) {
  GhFixture gh;
  {
    ScopedEnv sleep("GH_SLEEP", "5");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(message_of_call([] { github::run_program_with_timeout(std::chrono::milliseconds(300), "gh", {"x"}); }),
              "gh did not answer in time");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  }
  ScopedEnv exit("GH_EXIT", "3");
  EXPECT_EQ(message_of_call([] { github::run_program_with_timeout(std::chrono::seconds(5), "gh", {"x"}); }),
            "gh failed: gh: made to fail");
}

TEST(GhProgram, FoundOnPathFirst) {
  GhFixture gh;
  EXPECT_EQ(github::find_program_on_path("gh"), std::filesystem::path(ZENIP_FAKES_DIR) / "gh" / "gh");
  EXPECT_EQ(github::find_program_on_path("no-such-program-here"), std::filesystem::path("no-such-program-here"));
}

TEST(CommitOfRef, PlainTextsOnlyAndKeptAMinute) {
  GhFixture gh;
  github::RefCommits commits;
  struct Case {
    std::string repo;
    std::string ref;
  };
  const std::vector<Case> refused = {
      {"acme/tool", "-x"},        {"acme/tool", ".x"},     {"acme/tool", "/x"},         {"acme/tool", "a..b"},
      {"acme/tool", "a b"},       {"acme/tool", "caf\xc3\xa9"}, {"acme/tool", ""},      {"acme", "main"},
      {"acme/../x", "main"},      {"acme/tool/x", "main"}, {"-acme/tool", "main"},      {"acme/tool?x", "main"},
  };
  for (const auto& c : refused) EXPECT_EQ(commits.commit_of(c.repo, c.ref), std::nullopt) << c.repo << " " << c.ref;
  EXPECT_TRUE(gh.calls().empty());
  const std::string commit(40, '2');
  EXPECT_EQ(commits.commit_of("acme/tool", "feature/x_1.2"), commit);
  EXPECT_EQ(commits.commit_of("acme/tool", "feature/x_1.2"), commit);
  EXPECT_EQ(gh.calls(), (std::vector<std::string>{"api\trepos/acme/tool/commits/feature/x_1.2\t--jq\t.sha"}));
}

TEST(CommitOfRef, NoneWhileGitHubIsOffOrTheAnswerIsNoCommit) {
  {
    GhFixture gh(/*github_on=*/false);
    EXPECT_EQ(github::RefCommits().commit_of("acme/tool", "main"), std::nullopt);
    EXPECT_TRUE(gh.calls().empty());
  }
  GhFixture gh;
  const std::vector<std::string> answers = {std::string(39, 'a'), std::string(41, 'a'), std::string(39, 'a') + "g"};
  for (const auto& answer : answers) {
    github::RefCommits commits;  // nothing kept
    fs::write_file_atomic(gh.dir / "fake-gh", "#!/bin/sh\necho " + answer + "\n", 0755);
    ScopedEnv path("PATH", gh.dir.path().string() + ":" + std::getenv("PATH"));
    std::filesystem::rename(gh.dir / "fake-gh", gh.dir / "gh");
    EXPECT_EQ(commits.commit_of("acme/tool", "main"), std::nullopt) << answer;
  }
}

}  // namespace
}  // namespace zenip::testing
