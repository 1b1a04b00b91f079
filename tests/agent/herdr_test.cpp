// The agent in a herdr pane as the stand-in herdr of tests/fakes/herdr-panes answers
// for it, reached through the `herdr` settings of config.toml.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "agent/herdr.hpp"
#include "support/scoped.hpp"

namespace zenip::agent {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

const std::string fake_herdr = std::string(ZENIP_FAKES_DIR) + "/herdr-panes/herdr";

void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class HerdrPanes : public ::testing::Test {
 protected:
  void SetUp() override { turn_on(fake_herdr); }
  void turn_on(const std::string& path) {
    write(dir_ / "home" / "config.toml", "[herdr]\nenabled = true\npath = \"" + path + "\"\n");
  }
  std::string log() const { return testing::read_text(dir_ / "herdr.log"); }
  std::filesystem::path scenario() const { return dir_ / "scenario"; }

  TempDir dir_;
  ScopedEnv home_{"ZENIP_HOME", (dir_ / "home").string()};
  ScopedEnv scenario_{"HERDR_SCENARIO", (dir_ / "scenario").string()};
  ScopedEnv log_{"HERDR_LOG", (dir_ / "herdr.log").string()};
};

TEST_F(HerdrPanes, ProgramFollowsTheSettings) {
  EXPECT_EQ(herdr_program(), fake_herdr);
  write(dir_ / "home" / "config.toml", "[herdr]\nenabled = true\n");
  EXPECT_EQ(herdr_program(), "herdr");
  write(dir_ / "home" / "config.toml", "[herdr]\npath = \"/x/herdr\"\n");
  EXPECT_EQ(herdr_program(), std::nullopt);
  EXPECT_EQ(herdr_command(), "zenip-herdr-is-off");
}

TEST_F(HerdrPanes, ReadsTheAgentOfAPane) {
  write(scenario() / "w1:p9.json", R"({"result":{"agent":{"agent":"codex","name":"m3","agent_status":"idle",
    "terminal_title_stripped":"codex · m3","cwd":")" + dir_.path().string() + R"(",
    "agent_session":{"value":"abc-1"}}}})");
  model::AgentIdentity identity = read_herdr_agent("w1:p9", "gpt-5", std::nullopt);
  EXPECT_EQ(identity.pane, "w1:p9");
  EXPECT_EQ(identity.kind, "codex");
  EXPECT_EQ(identity.label, "Codex");  // no display name: the kind's
  EXPECT_EQ(identity.name, "m3");
  EXPECT_EQ(identity.status, "idle");
  EXPECT_EQ(identity.title, "codex · m3");
  EXPECT_EQ(identity.cwd, dir_.path());
  EXPECT_EQ(identity.session, "abc-1");
  EXPECT_EQ(identity.model, "gpt-5");
  EXPECT_EQ(identity.effort, std::nullopt);
  EXPECT_EQ(identity.repo, std::nullopt);  // no repository there
  EXPECT_EQ(log(), "agent\tget\tw1:p9\n");
}

TEST_F(HerdrPanes, DisplayNameWinsAndEmptyFieldsStayOut) {
  write(scenario() / "w1:p1.json",
        R"j({"result":{"agent":{"agent":"claude","display_agent":"Claude Code (beta)","name":"","agent_session":{"value":""}}}})j");
  model::AgentIdentity identity = read_herdr_agent("w1:p1", std::nullopt, "high");
  EXPECT_EQ(identity.label, "Claude Code (beta)");
  EXPECT_EQ(identity.name, std::nullopt);
  EXPECT_EQ(identity.session, "");  // herdr's session counts whenever it is a string
  EXPECT_EQ(identity.effort, "high");
}

TEST_F(HerdrPanes, AnUnknownPaneOrHerdrOffGivesOnlyWhatWasGiven) {
  model::AgentIdentity expected;
  expected.pane = "w9:p9";
  expected.model = "opus";
  EXPECT_EQ(read_herdr_agent("w9:p9", "opus", std::nullopt), expected);
  write(scenario() / "w9:p9.json", R"({"result":{"agent":{"agent":"claude"}}})");
  write(dir_ / "home" / "config.toml", "[herdr]\nenabled = false\npath = \"" + fake_herdr + "\"\n");
  EXPECT_EQ(read_herdr_agent("w9:p9", "opus", std::nullopt), expected);
  EXPECT_EQ(log(), "agent\tget\tw9:p9\n");  // the second read started nothing
}

TEST_F(HerdrPanes, BranchAndRepositoryOfTheAgentsFolder) {
  const auto repo = dir_ / "zenip-repo";
  ASSERT_EQ(std::system(("git init -q -b topic " + repo.string() + " && git -C " + repo.string() +
                         " -c user.name=t -c user.email=t@t commit -q --allow-empty -m one")
                            .c_str()),
            0);
  write(scenario() / "w1:p5.json", R"({"result":{"agent":{"agent":"claude","cwd":")" + repo.string() + R"("}}})");
  model::AgentIdentity identity = read_herdr_agent("w1:p5", std::nullopt, std::nullopt);
  EXPECT_EQ(identity.repo, "zenip-repo");
  EXPECT_EQ(identity.branch, "topic");
  EXPECT_EQ(identity.label, "Claude Code");
}

TEST_F(HerdrPanes, PaneText) {
  write(scenario() / "w1:p2.screen", "line one\n\xFF line two\n");
  EXPECT_EQ(read_agent_pane_text("w1:p2"), "line one\n\xEF\xBF\xBD line two\n");
  EXPECT_EQ(read_agent_pane_text("w1:p3"), std::nullopt);
  EXPECT_EQ(log(), "agent\tread\tw1:p2\t--source\tvisible\t--format\ttext\nagent\tread\tw1:p3\t--source\tvisible\t--format\ttext\n");
}

TEST_F(HerdrPanes, ASilentPaneIsGivenUpAfterItsLimit) {
  write(scenario() / "w1:p4.screen", "late");
  write(scenario() / "w1:p4.sleep", "20");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(read_agent_pane_text("w1:p4"), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace zenip::agent
