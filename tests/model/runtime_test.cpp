/*
 * Pins the JSON and the derived values of the runtime records: the addresses of a running server,
 * the agent programs and offers, and the answer to a copied image. Functions such as
 * `runtime_info` and `image_warning` compute part of these records, so the expected texts fix
 * their results as well. Golden fixtures hold whole answers, while literal texts cover missing
 * keys and the size limit.
 */
#include <gtest/gtest.h>

#include "model/settings/runtime.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using test::at;

TEST(RuntimeRecords, RuntimeFile) {
  RuntimeInfo info = runtime_info(4242, 7700, std::nullopt, "/home/ana/.zenip/zenip.sock", "0.7.1",
                                  at("2025-03-01T09:00:00.125Z"));
  EXPECT_EQ(info.url, "http://127.0.0.1:7700");
  EXPECT_EQ(info.local_url, info.url);
  test::expect_written_golden(info, test::fixture("runtime_info.json"));

  // A given address replaces only `local_url`; `url` stays on the loopback address, and port 80 is
  // still spelled out.
  RuntimeInfo local = runtime_info(1, 80, "http://notes.local", "/s", "0.7.1", at("2025-03-01T09:00:00Z"));
  EXPECT_EQ(local.url, "http://127.0.0.1:80");
  EXPECT_EQ(local.local_url, "http://notes.local");
}

TEST(RuntimeRecords, AgentTools) {
  // The tools are looked up by index, so their order is pinned too: an entry put in front would
  // shift both checks.
  EXPECT_EQ(agent_tools[0].label, "Claude Code");
  EXPECT_EQ(agent_tools[2].provider, "the provider set in opencode");
  // `path` and `configured` stay unset here and their keys are missing from the text; the copy
  // below sets both.
  AgentProgram missing{.name = "codex", .label = "Codex", .provider = "OpenAI", .program = "codex", .command = {"codex", "exec"}};
  AgentProgram found = missing;
  found.path = "/usr/bin/codex";
  found.configured = std::vector<std::string>{"codex", "exec", "--fast"};
  test::check_writes<AgentProgram>({
      {missing, R"({"name":"codex","label":"Codex","provider":"OpenAI","program":"codex","command":["codex","exec"]})"},
      {found, R"({"name":"codex","label":"Codex","provider":"OpenAI","program":"codex","path":"/usr/bin/codex",)"
              R"("command":["codex","exec"],"configured":["codex","exec","--fast"]})"},
  });
  test::check_writes<AgentsAnswer>({
      {{{}, {AgentOffer{"claude-haiku", "Claude Haiku", "Anthropic", {"claude", "-p"}}}},
       R"({"agents":[],"offers":[{"name":"claude-haiku","label":"Claude Haiku","provider":"Anthropic","command":["claude","-p"]}]})"},
  });
}

TEST(RuntimeRecords, GoldenAnswers) {
  test::expect_written_golden(AgentsAnswer{}, test::fixture("agents_answer.min.json"));
  AgentProgram claude{.name = "claude",
                      .label = "Claude Code",
                      .provider = "Anthropic",
                      .program = "claude",
                      .path = "/usr/local/bin/claude",
                      .command = {"claude", "-p", "--model", "haiku"},
                      .configured = std::vector<std::string>{"claude", "-p", "--model", "sonnet"}};
  AgentProgram codex{.name = "codex", .label = "Codex", .provider = "OpenAI", .program = "codex", .command = {"codex", "exec"}};
  test::expect_written_golden(
      AgentsAnswer{{claude, codex}, {AgentOffer{"claude-haiku", "Claude Haiku", "Anthropic", {"claude", "-p"}}}},
      test::fixture("agents_answer.max.json"));
  // The two sizes lie one byte apart at 2 * 1024 * 1024 = 2'097'152. The smaller gets no warning
  // and the larger does, which is what sets the min and max answers apart.
  test::expect_written_golden(ImageCopied{"img/a.png", "/b/img/a.png", 2'097'151, image_warning(2'097'151, false, "img", "a.png")},
                              test::fixture("image_copied.min.json"));
  test::expect_written_golden(ImageCopied{"img/a.png", "/b/img/a.png", 2'097'152, image_warning(2'097'152, false, "img", "a.png")},
                              test::fixture("image_copied.max.json"));
}

// A warning needs both a size of at least 2'097'152 bytes and no cover by Git LFS. The message
// counts in units of 1'048'576 bytes with one decimal, so 5'347'738 becomes 5.1 MB, and the
// pattern is made from the extension: `a.png` gives `*.png`.
TEST(RuntimeRecords, ImageWarningFromTwoMebibytes) {
  struct Case {
    std::uint64_t size;
    bool lfs;
    std::string expected;  // the answer written compactly
  };
  const std::string gone = R"({"src":"img/a.png","path":"/b/img/a.png","size":)";
  const Case table[] = {
      {2'097'151, false, gone + "2097151}"},
      {2'097'152, false,
       gone + R"(2097152,"warning":{"message":"2.0 MB and not in Git LFS: no pattern in .gitattributes covers `img/a.png`",)"
              R"("pattern":"*.png filter=lfs diff=lfs merge=lfs -text"}})"},
      {2'097'152, true, gone + "2097152}"},
      {5'347'738, false,
       gone + R"(5347738,"warning":{"message":"5.1 MB and not in Git LFS: no pattern in .gitattributes covers `img/a.png`",)"
              R"("pattern":"*.png filter=lfs diff=lfs merge=lfs -text"}})"},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.size);
    ImageCopied answer{"img/a.png", "/b/img/a.png", c.size, image_warning(c.size, c.lfs, "img", "a.png")};
    // Writing straight to text and writing through a JSON value must give the same result, so both
    // are held against one expectation.
    EXPECT_EQ(record::to_compact(answer), c.expected);
    EXPECT_EQ(json::to_compact(record::to_value(answer)), c.expected);
  }
}

}  // namespace
}  // namespace zenip::model
