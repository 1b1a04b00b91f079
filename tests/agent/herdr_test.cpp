// The agent in a herdr pane as the stand-in herdr of tests/fakes/herdr-panes answers
// for it, reached through the `herdr` settings of config.toml.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "agent/detect.hpp"
#include "agent/herdr.hpp"
#include "agent/herdr_run.hpp"
#include "core/error.hpp"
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

  // Must be declared first, because the initialisers of the variables below build their paths from
  // it.
  TempDir dir_;
  ScopedEnv home_{"ZENIP_HOME", (dir_ / "home").string()};
  ScopedEnv scenario_{"HERDR_SCENARIO", (dir_ / "scenario").string()};
  ScopedEnv log_{"HERDR_LOG", (dir_ / "herdr.log").string()};
  // The test's own git choice, as a command keeps one.
  git::GitChoiceCache git_choices_;
  const std::shared_ptr<const git::GitChoice> git_ = git_choices_.current();
};

TEST_F(HerdrPanes, ProgramFollowsTheSettings) {
  EXPECT_EQ(herdr_program(), fake_herdr);
  // Enabled without a path falls back to the plain name "herdr".
  write(dir_ / "home" / "config.toml", "[herdr]\nenabled = true\n");
  EXPECT_EQ(herdr_program(), "herdr");
  // A path alone does not turn herdr on. The program is then absent, while herdr_command still
  // gives a name.
  write(dir_ / "home" / "config.toml", "[herdr]\npath = \"/x/herdr\"\n");
  EXPECT_EQ(herdr_program(), std::nullopt);
  EXPECT_EQ(herdr_command(), "zenip-herdr-is-off");
}

TEST_F(HerdrPanes, ReadsTheAgentOfAPane) {
  // The answer is stored under the pane's id. The first literal stops inside the cwd string so
  // that the temporary folder's path can be put in; the line breaks within the literals are plain
  // JSON white space.
  write(scenario() / "w1:p9.json", R"({"result":{"agent":{"agent":"codex","name":"m3","agent_status":"idle",
    "terminal_title_stripped":"codex · m3","cwd":")" + dir_.path().string() + R"(",
    "agent_session":{"value":"abc-1"}}}})");
  model::AgentIdentity identity = read_herdr_agent(*git_, "w1:p9", "gpt-5", std::nullopt);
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
  // The log holds one line per call with its arguments separated by tabs, so this also checks that
  // a single call supplied all the fields.
  EXPECT_EQ(log(), "agent\tget\tw1:p9\n");
}

TEST_F(HerdrPanes, DisplayNameWinsAndEmptyFieldsStayOut) {
  // The literal needs the delimiter j because the text holds a parenthesis followed by a quote,
  // after "(beta)", which would end a plain raw string there.
  write(scenario() / "w1:p1.json",
        R"j({"result":{"agent":{"agent":"claude","display_agent":"Claude Code (beta)","name":"","agent_session":{"value":""}}}})j");
  model::AgentIdentity identity = read_herdr_agent(*git_, "w1:p1", std::nullopt, "high");
  EXPECT_EQ(identity.label, "Claude Code (beta)");
  // An empty name counts as no name, unlike the empty session below.
  EXPECT_EQ(identity.name, std::nullopt);
  EXPECT_EQ(identity.session, "");  // herdr's session counts whenever it is a string
  EXPECT_EQ(identity.effort, "high");
}

TEST_F(HerdrPanes, AnUnknownPaneOrHerdrOffGivesOnlyWhatWasGiven) {
  // Comparing with a whole identity also catches a field that is filled although nothing was
  // learned about it.
  model::AgentIdentity expected;
  expected.pane = "w9:p9";
  expected.model = "opus";
  EXPECT_EQ(read_herdr_agent(*git_, "w9:p9", "opus", std::nullopt), expected);
  write(scenario() / "w9:p9.json", R"({"result":{"agent":{"agent":"claude"}}})");
  write(dir_ / "home" / "config.toml", "[herdr]\nenabled = false\npath = \"" + fake_herdr + "\"\n");
  EXPECT_EQ(read_herdr_agent(*git_, "w9:p9", "opus", std::nullopt), expected);
  EXPECT_EQ(log(), "agent\tget\tw9:p9\n");  // the second read started nothing
}

TEST_F(HerdrPanes, BranchAndRepositoryOfTheAgentsFolder) {
  const auto repo = dir_ / "zenip-repo";
  // The name and email are passed on the command line so that the commit works on a machine
  // without a git identity, and --allow-empty makes a commit without files. The test stops here if
  // git fails, since the checks below need the repository.
  ASSERT_EQ(std::system(("git init -q -b topic " + repo.string() + " && git -C " + repo.string() +
                         " -c user.name=t -c user.email=t@t commit -q --allow-empty -m one")
                            .c_str()),
            0);
  write(scenario() / "w1:p5.json", R"({"result":{"agent":{"agent":"claude","cwd":")" + repo.string() + R"("}}})");
  model::AgentIdentity identity = read_herdr_agent(*git_, "w1:p5", std::nullopt, std::nullopt);
  EXPECT_EQ(identity.repo, "zenip-repo");
  EXPECT_EQ(identity.branch, "topic");
  EXPECT_EQ(identity.label, "Claude Code");
}

TEST_F(HerdrPanes, PaneText) {
  // The byte FF never occurs in valid UTF-8. It must come back as the replacement character
  // U+FFFD, the bytes EF BF BD, with the text around it kept.
  write(scenario() / "w1:p2.screen", "line one\n\xFF line two\n");
  EXPECT_EQ(read_agent_pane_text("w1:p2"), "line one\n\xEF\xBF\xBD line two\n");
  EXPECT_EQ(read_agent_pane_text("w1:p3"), std::nullopt);
  // The pane without a screen was asked for as well, so its missing text is herdr's answer and not
  // a skipped call.
  EXPECT_EQ(log(), "agent\tread\tw1:p2\t--source\tvisible\t--format\ttext\nagent\tread\tw1:p3\t--source\tvisible\t--format\ttext\n");
}

// The menus read the screen through one call that fails when herdr shows nothing: a
// pane without a screen, and herdr turned off.
TEST_F(HerdrPanes, AScreenThatCannotBeReadIsAFailure) {
  write(scenario() / "w1:p2.screen", "the menu\n");
  EXPECT_EQ(read_pane_text_or_fail("w1:p2"), "the menu\n");
  // Gives the message of the failure, or a text that matches no expected message when nothing is
  // thrown, so a missing failure cannot pass unnoticed. An exception of another type escapes and
  // fails the test.
  auto failure = [](const std::string& pane) {
    try {
      read_pane_text_or_fail(pane);
    } catch (const zenip::Error& error) {
      return error.message();
    }
    return std::string("no failure");
  };
  EXPECT_EQ(failure("w1:p3"), "herdr could not read the pane");
  // The screen of w1:p2 was readable above and its file is still there, so the failure below comes
  // from the setting alone.
  write(dir_ / "home" / "config.toml", "[herdr]\nenabled = false\n");
  EXPECT_EQ(failure("w1:p2"), "herdr could not read the pane");
}

TEST_F(HerdrPanes, ASilentPaneIsGivenUpAfterItsLimit) {
  // The pane does have a text, so the empty result comes from giving up on it and not from a
  // missing screen.
  write(scenario() / "w1:p4.screen", "late");
  write(scenario() / "w1:p4.sleep", "20");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(read_agent_pane_text("w1:p4"), std::nullopt);
  // The bound leaves room for a slow machine yet stays below the 20 written as the delay, so
  // waiting for the late text would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The command's own identity inside a herdr pane: what herdr says of the pane, the
// workspace and the tab; the command's folder and a given label win over herdr's.
TEST_F(HerdrPanes, TheCallersPaneWorkspaceAndTab) {
  // The folder and display name differ from what the checks expect for cwd and label, which shows
  // whose value wins.
  write(scenario() / "w2:p3.json", R"({"result":{"agent":{"agent":"claude","name":"lead","agent_status":"working",
    "terminal_title_stripped":"claude","cwd":"/elsewhere","display_agent":"Claude Code"}}})");
  // The number 7 is no workspace object and must be skipped without losing the entries after it.
  // The wanted workspace comes last, so taking the first one would give "one" instead of "shop".
  write(scenario() / "workspaces.json",
        R"({"result":{"workspaces":[7,{"workspace_id":"w1","label":"one"},{"workspace_id":"w2","label":"shop"}]}})");
  // The file is named after the workspace, because tabs are asked for one workspace at a time.
  write(scenario() / "tabs-w2.json", R"({"result":{"tabs":[{"tab_id":"t1","label":"main"},{"tab_id":"t2","label":"docs"}]}})");
  ScopedEnv in_herdr("HERDR_ENV", "1");
  ScopedEnv pane("HERDR_PANE_ID", "w2:p3");
  ScopedEnv workspace("HERDR_WORKSPACE_ID", "w2");
  ScopedEnv tab("HERDR_TAB_ID", "t2");
  // Keeps a CLAUDECODE from the shell that runs the tests from supplying a label of its own.
  ScopedEnv no_claude("CLAUDECODE", nullptr);
  model::AgentIdentity identity = detect_agent_identity(*git_, "Mine", std::nullopt, std::nullopt, {});
  EXPECT_EQ(identity.pane, "w2:p3");
  EXPECT_EQ(identity.kind, "claude");
  EXPECT_EQ(identity.name, "lead");
  EXPECT_EQ(identity.status, "working");
  EXPECT_EQ(identity.title, "claude");
  EXPECT_EQ(identity.label, "Mine");
  EXPECT_EQ(identity.cwd, std::filesystem::current_path());
  EXPECT_EQ(identity.workspace, "shop");
  EXPECT_EQ(identity.tab, "docs");
  // Checked before the second detection below, whose calls would add lines to the log. The order
  // is pane, workspaces, tabs.
  EXPECT_EQ(log(), "agent\tget\tw2:p3\nworkspace\tlist\ntab\tlist\t--workspace\tw2\n");
  // Without a given label, herdr's display name is used.
  EXPECT_EQ(detect_agent_identity(*git_, std::nullopt, std::nullopt, std::nullopt, {}).label, "Claude Code");
}

TEST_F(HerdrPanes, NoPaneOrNoWorkspaceRunsLess) {
  // The workspace is listed without a label, which matters only in the last check.
  write(scenario() / "workspaces.json", R"({"result":{"workspaces":[{"workspace_id":"w2"}]}})");
  ScopedEnv in_herdr("HERDR_ENV", "1");
  ScopedEnv no_pane("HERDR_PANE_ID", nullptr);
  ScopedEnv tab("HERDR_TAB_ID", "t2");
  EXPECT_EQ(detect_agent_identity(*git_, std::nullopt, std::nullopt, std::nullopt, {}).pane, std::nullopt);
  EXPECT_EQ(log(), "");  // no pane: herdr is not asked
  // Covers the variable set above for the rest of the test, so the same environment now has a
  // pane.
  ScopedEnv pane("HERDR_PANE_ID", "w2:p1");
  model::AgentIdentity identity = detect_agent_identity(*git_, std::nullopt, std::nullopt, std::nullopt, {});
  EXPECT_EQ(identity.pane, "w2:p1");
  EXPECT_EQ(identity.kind, std::nullopt);  // herdr does not know the pane
  EXPECT_EQ(identity.tab, std::nullopt);   // a tab without a workspace is not listed
  // One call in all: without a workspace id neither workspaces nor tabs are listed, although a tab
  // id is set.
  EXPECT_EQ(log(), "agent\tget\tw2:p1\n");
  ScopedEnv workspace("HERDR_WORKSPACE_ID", "w2");
  // The id is known and listed, yet without a label the workspace stays empty and the id does not
  // take its place.
  EXPECT_EQ(detect_agent_identity(*git_, std::nullopt, std::nullopt, std::nullopt, {}).workspace,
            std::nullopt);  // no label
}

}  // namespace
}  // namespace zenip::agent
