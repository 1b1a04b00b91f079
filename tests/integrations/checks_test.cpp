// The set-up checks end to end: the framework, and steps run against stand-in
// programs on PATH (with ZENIP_PATH_ONLY set, so only PATH is searched).
#include "integrations/check.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "integrations/support.hpp"
#include "integrations/local_steps.hpp"
#include "integrations/neighbours.hpp"

namespace zenip::integrations {
namespace {

namespace stdfs = std::filesystem;

using testing::ChecksTest;

// Gives back the message of the Error that run throws, or "(no error)" when it returns normally,
// so a test compares one string in both cases. An exception of another type is not caught here and
// fails the test.
std::string error_of(auto&& run) {
  try {
    run();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

// Keeps the order in which the steps ran. Tests ASSERT on this list before they index results, so
// a run that stopped early fails there instead of reading past the end.
std::vector<std::string> step_names(const std::vector<CheckResult>& results) {
  std::vector<std::string> names;
  for (const auto& result : results) names.push_back(result.step);
  return names;
}

// The stand-in curl's log without the configurations it read: the command lines
// and the rest, where a secret must never appear.
std::string outside_configs(const std::string& log) {
  std::string kept;
  bool inside = false;
  std::size_t at = 0;
  while (at < log.size()) {
    // A last line without a line feed ends at log.size(); at then becomes size + 1 and the loop
    // stops.
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string_view line(log.data() + at, end - at);
    // The order of these three lines drops both markers: "begin" switches inside on before the
    // append, "end" switches it off after. For "args: x", "begin", "url", "end" the result is
    // "args: x" and a line feed.
    if (line == "begin") inside = true;
    if (!inside) kept.append(line).append("\n");
    if (line == "end") inside = false;
    at = end + 1;
  }
  return kept;
}

// Joins the JSON of all results, so a single find covers each field to_json writes when a test
// looks for a leaked token.
std::string compact(const std::vector<CheckResult>& results) {
  std::string text;
  for (const auto& result : results) text += json::to_compact(to_json(result));
  return text;
}

// GoogleTest builds a new fixture for each test, so operations put into neighbours by one test are
// gone in the next. Some of them capture locals of the test body by reference and must not be
// called after it ends.
class CheckFlowTest : public ChecksTest {
 protected:
  // The test's own operations, as a server fills in its own; none at first.
  CheckNeighbours neighbours;
};

// An unknown id or step throws instead of giving a failed CheckResult.
TEST_F(CheckFlowTest, UnknownIdsAndStepsAreErrorsOfTheRequest) {
  EXPECT_EQ(error_of([&] { run_check_steps(neighbours, "jora", {}); }), "there is no integration jora");
  EXPECT_EQ(error_of([&] { run_check_step(neighbours, "jora", "login", {}); }), "there is no integration jora");
  // Steps are looked up per integration: skill has a step write, jira does not, and the message
  // lists those it has.
  EXPECT_EQ(error_of([&] { run_check_step(neighbours, "jira", "write", {}); }),
            "jira has no step write, it has installed, login, site, test");
  // Ids are compared with their case, so "Jira" does not find jira.
  EXPECT_EQ(error_of([&] { run_check_step(neighbours, "Jira", "login", {}); }), "there is no integration Jira");
}

TEST_F(CheckFlowTest, EveryStepOfEveryIntegrationHasAnAction) {
  use_path({testing::fakes("checks-services")});  // no request leaves this computer
  // The ids are written out by hand; an integration that is not in this list is not covered by the
  // loop.
  for (std::string_view id : {"jev", "linear", "jira", "slack", "figma", "skill", "herdr", "opencode", "github",
                              "confluence", "gitlab", "command", "editors", "agent-claude", "agent-codex",
                              "agent-opencode", "superwhisper", "claude-hooks"}) {
    auto steps = check_steps(id);
    // ASSERT, because steps is dereferenced in the loop below.
    ASSERT_TRUE(steps) << id;
    for (auto step : *steps) {
      // The steps run without inputs, so other errors are expected and let through, such as "no
      // command to try" from an agent's test step. What counts here is that the message is not the
      // one about a missing action.
      std::string message = error_of([&] { run_check_step(neighbours, id, step, {}); });
      EXPECT_EQ(message.find("has no action"), std::string::npos) << id << " " << step;
    }
  }
}

TEST_F(CheckFlowTest, GithubWithItsToolInstalledSignedInAndOnline) {
  use_path({testing::fakes("checks-gh-ok")});
  auto results = run_check_steps(neighbours, "github", {});
  ASSERT_EQ(step_names(results), (std::vector<std::string>{"installed", "login", "test"}));
  // The out of an installed step starts with the command line behind "$ ", followed by what the
  // program printed.
  EXPECT_EQ(results[0], step_ok("installed", "$ gh --version\ngh version 2.40.1 (2023-12-13)"));
  EXPECT_EQ(results[1].status, "ok");
  EXPECT_TRUE(results[1].out.starts_with("github.com\n")) << results[1].out;  // standard error only, no line feed first
  EXPECT_EQ(results[2], step_ok("test", "Add cli/cli contribution guidelines"));
}

TEST_F(CheckFlowTest, GithubWithoutItsToolStopsAtTheFirstStep) {
  env_.set("PATH", make_dir("empty").string());  // whatever this machine has installed
  IntegrationLocks locks;
  // A null step means a full run, just as leaving it out does in the Slack test. The first failure
  // ends that run, so the reply has one row and nothing for login or test. The key fail is written
  // for failed steps; the ok rows in the Slack test lack it.
  auto reply = integration_check(locks, neighbours, json::parse(R"({"id":"github","step":null})"));
  EXPECT_EQ(json::to_compact(reply),
            R"({"id":"github","results":[{"step":"installed","status":"failed","out":"gh: command not found","fail":"missing"}]})");
}

TEST_F(CheckFlowTest, GithubTokenWithoutRepoScopeAndBehindSaml) {
  use_path({testing::fakes("checks-gh-noscope")});
  // A step asked for by itself runs regardless of the ones before it: login fails here, and test
  // still reaches its own answer, sso.
  EXPECT_EQ(run_check_step(neighbours, "github", "login", {}).fail, "scopes");
  EXPECT_EQ(run_check_step(neighbours, "github", "test", {}),
            step_failed("test", "sso", "Resource protected by organization SAML enforcement"));
}

TEST_F(CheckFlowTest, JiraSignInFeedsTheSiteStepUnlessTheCallerGaveOne) {
  use_path({testing::fakes("checks-acli")});
  auto results = run_check_steps(neighbours, "jira", {});
  ASSERT_EQ(step_names(results), (std::vector<std::string>{"installed", "login", "site", "test"}));
  EXPECT_EQ(results[0].out, "$ acli --version\n1.2.3");
  // The login step puts the site it found into value, and the full run hands that on as the input
  // of the site step, which is why results[2] shows the same name without any input from the
  // caller.
  EXPECT_EQ(results[1].value, "zen.atlassian.net");
  EXPECT_EQ(results[2], with_value(step_ok("site", "zen.atlassian.net"), "zen.atlassian.net"));
  EXPECT_EQ(results[3], step_ok("test", R"([{"key":"ZEN"}])"));

  // A site from the caller wins over the one login found, and is trimmed before use.
  auto given = run_check_steps(neighbours, "jira", {{"site", " mine.atlassian.net "}});
  EXPECT_EQ(given[2].value, "mine.atlassian.net");
  // A blank site still counts as given, so login's value does not replace it. It trims to nothing,
  // the site step fails and test does not run, which leaves three results instead of four.
  auto blank = run_check_steps(neighbours, "jira", {{"site", "  "}});
  ASSERT_EQ(blank.size(), 3u);
  EXPECT_EQ(blank[2], step_failed("site", "empty", "no site given"));
  EXPECT_EQ(run_check_step(neighbours, "confluence", "login", {}), step_failed("login", "signedout", "not signed in"));
}

TEST_F(CheckFlowTest, JiraLoginAndTestJudgeTheOutput) {
  auto tools = make_dir("tools");
  // The second argument picks the answer. Both branches exit with 0, so the steps can fail only by
  // what the text says: no site for login, an empty list for test.
  testing::write_script(tools / "acli", R"(case "$2" in auth) echo "Sites: none";; *) echo "  []  ";; esac)");
  use_path({tools.string()});
  EXPECT_EQ(run_check_step(neighbours, "jira", "login", {}), step_failed("login", "signedout", "Sites: none"));
  // The blanks around [] are trimmed before the output is judged and reported.
  EXPECT_EQ(run_check_step(neighbours, "jira", "test", {}), step_failed("test", "empty", "[]"));
}

TEST_F(CheckFlowTest, CheckProgramsJoinTheirOutputsAndReportMissingOnes) {
  auto tools = make_dir("tools");
  // Writes to both streams and exits with 3. Each stream is trimmed by itself and standard output
  // goes first, so ' out ' and ' err ' become "out\nerr"; the exit code clears success but the
  // output is still returned.
  testing::write_script(tools / "both", "echo ' out '; echo ' err ' >&2; exit 3");
  testing::write_script(tools / "errors", "echo 'only errors' >&2");
  // The form ${NAME-unset} prints "unset" for a variable that does not exist, but nothing for an
  // empty one. The expected "unset" therefore shows that the variable set below is removed from
  // the program's environment, not merely emptied.
  testing::write_script(tools / "pane", R"(echo "${HERDR_PANE_ID-unset}")");
  use_path({tools.string()});
  env_.set("HERDR_PANE_ID", "p-1");
  auto both = run_check_program("both", {});
  EXPECT_FALSE(both.success);
  EXPECT_EQ(both.output, "out\nerr");
  // With nothing on standard output no line feed is put before the errors.
  EXPECT_EQ(run_check_program("errors", {}).output, "only errors");
  EXPECT_EQ(run_check_program("pane", {}).output, "unset");
  EXPECT_EQ(run_check_program("nothing-here", {}).output, "nothing-here: command not found");
  // The file exists but has no execute permission. It is named by its full path, so this is a
  // failed start, reported differently from a name that PATH does not have.
  testing::write_text(tools / "plain", "not a program");
  EXPECT_EQ(run_check_program((tools / "plain").string(), {}).output,
            (tools / "plain").string() + ": Permission denied");
}

TEST_F(CheckFlowTest, FigmaMeTriesTheOtherFormAndRemembersTheOneThatWorked) {
  use_path({testing::fakes("checks-services")});
  auto log = root_ / "curl.log";
  env_.set("FAKE_CURL_LOG", log.string());
  env_.set("FIGMA_TOKEN", "figd-good");
  // The X-Figma-Token header is refused and the Bearer form answers. The step reports the form
  // that worked and writes it to the config, where the next run finds it.
  EXPECT_EQ(run_check_step(neighbours, "figma", "me", {}), step_ok("me", "200  handle: ana  via Authorization: Bearer"));
  EXPECT_NE(read_config().find("auth = \"bearer\""), std::string::npos) << read_config();
  std::string calls = testing::read_text(log);
  // With -K - curl reads its configuration from standard input. The headers thus stay out of the
  // argument list, which other processes on the machine can see.
  EXPECT_NE(calls.find("header = \"X-Figma-Token: figd-good\""), std::string::npos);
  EXPECT_NE(calls.find("header = \"Authorization: Bearer figd-good\""), std::string::npos);
  // Two calls, and the token never on the command line.
  EXPECT_EQ(calls.find("args: -sS --max-time 15 -w \n%{http_code} -K -\nbegin\nurl = \"https://api.figma.com/v1/me\""), 0u)
      << calls;
  // The first call starts at 0, so a search from 10 finds the second. The next check wants that
  // one to be the last as well, which makes it exactly two.
  EXPECT_NE(calls.find("args: -sS --max-time 15 -w \n%{http_code} -K -\nbegin", 10), std::string::npos) << calls;
  EXPECT_EQ(calls.find("args: -sS --max-time 15 -w \n%{http_code} -K -\nbegin", 10),
            calls.rfind("args: -sS --max-time 15 -w \n%{http_code} -K -\nbegin"));

  // Bearer now goes first and works at once.
  stdfs::remove(log);
  EXPECT_EQ(run_check_step(neighbours, "figma", "me", {}).status, "ok");
  // The log was removed before this run, so a header from the first run cannot turn up here. The
  // old form is not even tried once the config names bearer.
  std::string again = testing::read_text(log);
  EXPECT_EQ(again.find("X-Figma-Token"), std::string::npos) << again;
}

TEST_F(CheckFlowTest, FigmaTokenWithoutUserDemandsAFile) {
  use_path({testing::fakes("checks-services")});
  env_.set("ZENIP_KEYCHAIN_DIR", (root_ / "keys").string());
  // A full run in which the token input feeds the later steps. The me step cannot read a user and
  // says so in its note, and that note turns the otherwise optional file step into a required one.
  auto results = run_check_steps(neighbours, "figma", {{"token", "figd-nouser"}});
  // The run ends at the failed file step, so variables, a step of figma too, has no row.
  ASSERT_EQ(step_names(results), (std::vector<std::string>{"token", "keychain", "me", "file"}));
  // The length is all that is shown of the token: "figd-" has 5 characters and "nouser" 6.
  EXPECT_EQ(results[0].out, "11 characters, never shown again");
  EXPECT_EQ(results[2].note, "nouser");
  EXPECT_EQ(results[3], step_failed("file", "needed", "the token could not read a user, a file has to show that it works"));
  EXPECT_EQ(compact(results).find("figd"), std::string::npos);
  // Run by itself the step knows nothing of me's note, so a missing file is skipped instead of
  // demanded.
  EXPECT_EQ(run_check_step(neighbours, "figma", "file", {}), step_ok("file", "skipped"));
  EXPECT_EQ(run_check_step(neighbours, "figma", "file", {{"file", "not a link"}}),
            step_failed("file", "nokey", "not a link: no Figma file key or link"));
  // The same bad input that fails the file step counts as no file here, and the step is ok.
  EXPECT_EQ(run_check_step(neighbours, "figma", "variables", {{"file", "not a link"}}), step_ok("variables", "no file to try, skipped"));
  // The link yields a key this time, so the failure is nofile and not nokey.
  auto file = run_check_step(neighbours, "figma", "file", {{"file", "https://www.figma.com/design/AbC123/Name?node-id=1-2"}});
  EXPECT_EQ(file.fail, "nofile");
}

TEST_F(CheckFlowTest, SlackTokenIsStoredOwnerOnlyAndNeverShown) {
  use_path({testing::fakes("checks-services")});
  auto keys = root_ / "keys";
  // With this variable set the keychain is a folder with one file per entry, named like the entry,
  // which lets the test read and remove secrets directly.
  env_.set("ZENIP_KEYCHAIN_DIR", keys.string());
  auto log = root_ / "curl.log";
  env_.set("FAKE_CURL_LOG", log.string());
  IntegrationLocks locks;
  // The token comes with blanks around it; the stored file below must hold it without them.
  auto reply = integration_check(locks, neighbours, json::parse(R"({"id":"slack","inputs":{"token":" xoxb-good "}})"));
  auto results = reply.at("results").as_array();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(json::to_compact(results[1]),
            R"({"step":"keychain","status":"ok","out":"stored in the login keychain as zenip-slack"})");
  EXPECT_EQ(json::to_compact(results[2]), R"({"step":"test","status":"ok","out":"ok: true  team: Zen  user: ana"})");
  // Looks for the prefix alone, so a shortened token in the reply would be found too.
  EXPECT_EQ(json::to_compact(reply).find("xoxb"), std::string::npos);
  EXPECT_EQ(testing::read_text(keys / "zenip-slack"), "xoxb-good");
  // Starts zeroed: if stat fails, the mode stays 0 and the comparison with 0600 fails. The word
  // struct is needed because stat is also the name of the function.
  struct stat info {};
  ::stat((keys / "zenip-slack").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The token reached curl in its configuration only, never on its command line.
  std::string calls = testing::read_text(log);
  EXPECT_NE(calls.find("header = \"Authorization: Bearer xoxb-good\""), std::string::npos) << calls;
  // The argument of -w starts with a real line feed, so one call takes two lines here. Comparing
  // the whole text also shows that curl ran once.
  EXPECT_EQ(outside_configs(calls), "args: -sS --max-time 15 -w \n%{http_code} -K -\n");

  // Without an input the step looks into the keychain: the entry stored above gives "kept", and
  // once the file is removed the same call fails as empty.
  EXPECT_EQ(run_check_step(neighbours, "slack", "token", {}), step_ok("token", "kept"));
  EXPECT_EQ(run_check_step(neighbours, "slack", "keychain", {}), step_ok("keychain", "already in the keychain as zenip-slack"));
  stdfs::remove(keys / "zenip-slack");
  EXPECT_EQ(run_check_step(neighbours, "slack", "token", {}), step_failed("token", "empty", "nothing entered"));
  // The HTTP status is 200 although the token is refused, so the step has to judge the ok field of
  // the body.
  EXPECT_EQ(run_check_step(neighbours, "slack", "test", {}), step_failed("test", "invalid", "200  ok: false  error: invalid_auth"));
}

TEST_F(CheckFlowTest, KeychainStepPrefersTheKeyInputAndReportsStoreFailures) {
  env_.set("ZENIP_KEYCHAIN_DIR", (root_ / "keys").string());
  // Both inputs are given, and the stored file shows that key is the one used.
  EXPECT_EQ(run_check_step(neighbours, "figma", "keychain", {{"key", "the-key"}, {"token", "the-token"}}).status, "ok");
  EXPECT_EQ(testing::read_text(root_ / "keys" / "zenip-figma"), "the-key");
  // A secret with a line break is refused as a failed step, not as an error of the request.
  EXPECT_EQ(run_check_step(neighbours, "jev", "keychain", {{"key", "a\nb"}}),
            step_failed("keychain", "keychain", "the secret holds a line break"));
  // Without the folder the step starts the program security, which cannot be found here. The
  // failed start is again reported as a result.
  env_.unset("ZENIP_KEYCHAIN_DIR");
  EXPECT_EQ(run_check_step(neighbours, "jev", "keychain", {{"key", "k"}}),
            step_failed("keychain", "keychain", "starting security: No such file or directory"));
}

TEST_F(CheckFlowTest, LinearSendsTheKeyAsItIs) {
  use_path({testing::fakes("checks-services")});
  env_.set("ZENIP_KEYCHAIN_DIR", (root_ / "keys").string());
  run_check_step(neighbours, "linear", "keychain", {{"key", "lin_api_good"}});
  // No key is passed in; the step finds the one the keychain step stored. Removing that file below
  // changes the answer to 400.
  EXPECT_EQ(run_check_step(neighbours, "linear", "test", {}), step_ok("test", "200  viewer: Ada"));
  stdfs::remove(root_ / "keys" / "zenip-linear");
  EXPECT_EQ(run_check_step(neighbours, "linear", "test", {}), step_failed("test", "invalid", "400  Authentication required"));
}

TEST_F(CheckFlowTest, JevTestUsesTheRegisteredClient) {
  // The operation call_jev is still empty, and the step has to notice that before calling it.
  EXPECT_EQ(run_check_step(neighbours, "jev", "test", {}),
            step_failed("test", "invalid", "the Jev client is not available in this zenip"));
  env_.set("ZENIP_JEV_KEY", "jev-key");
  std::string sent;
  // Records the key and the request. The empty object it returns is enough for ok, so the text
  // "200  model jev-latest" does not depend on the reply.
  neighbours.call_jev = [&](const std::string& key, const json::value& request) {
    sent = key + " " + json::to_compact(request);
    return json::object{};
  };
  EXPECT_EQ(run_check_step(neighbours, "jev", "test", {}), step_ok("test", "200  model jev-latest"));
  EXPECT_EQ(sent, R"(jev-key {"model":"jev-latest","state":{"text":"ping"},"questions":{"ping":{"type":"noul","instructions":"Is `text` the word ping?"}}})");
  // The return type is spelled out because the body only throws; it would otherwise be deduced as
  // void, which does not fit an operation that returns an object.
  neighbours.call_jev = [](const std::string&, const json::value&) -> json::object {
    throw Error("Jev refused: 401");
  };
  EXPECT_EQ(run_check_step(neighbours, "jev", "test", {}), step_failed("test", "invalid", "Jev refused: 401"));
}

TEST_F(CheckFlowTest, AgentCommandIsFilledInAndTestedOnlyInAFullRun) {
  use_path({testing::fakes("checks-agents")});
  // In a full run the command step fills in the default command, and its value becomes the input
  // of test. Alone, as below, the same step without an input fails as empty.
  auto results = run_check_steps(neighbours, "agent-codex", {});
  ASSERT_EQ(step_names(results), (std::vector<std::string>{"installed", "command", "test"}));
  EXPECT_EQ(results[1], with_value(step_ok("command", "codex exec --skip-git-repo-check"), "codex exec --skip-git-repo-check"));
  EXPECT_EQ(results[2], step_failed("test", "login", "codex failed: Error: not logged in, run codex login"));
  EXPECT_EQ(run_check_step(neighbours, "agent-codex", "command", {}), step_failed("command", "empty", "no command given"));
  // An unclosed quote leaves no usable command, and this step reports it like a missing one.
  EXPECT_EQ(run_check_step(neighbours, "agent-codex", "command", {{"command", "codex 'exec"}}).fail, "empty");
}

TEST_F(CheckFlowTest, AgentTestAsksForPong) {
  use_path({testing::fakes("checks-agents")});
  auto result = run_check_step(neighbours, "agent-claude", "test", {{"command", "claude -p"}});
  EXPECT_EQ(result.status, "ok");
  // The reply "Pong." passes in spite of its capital and full stop. The start and the end are
  // compared separately because the seconds between them differ from run to run.
  EXPECT_TRUE(result.out.starts_with("$ echo ping | claude -p \u2026\nPong.   ")) << result.out;
  EXPECT_TRUE(result.out.ends_with(" s")) << result.out;

}

TEST_F(CheckFlowTest, AgentTestWithoutACommandIsAnError) {
  // The command is a list, so its third word keeps its blanks and is quoted when shown. The last
  // "sh" becomes $0 of the script, as sh -c takes the word after the script for that.
  write_config("[agents.opencode]\ncommand = [\"sh\", \"-c\", \"echo hello; echo there\", \"sh\"]\n");
  // The script prints two lines and the result shows the first. It is not pong, hence the failure
  // answer.
  EXPECT_EQ(run_check_step(neighbours, "agent-opencode", "test", {}),
            step_failed("test", "answer", "$ echo ping | sh -c 'echo hello; echo there' sh \u2026\nhello"));
  // The test step throws when it has no command or cannot split it, where the command step returns
  // a failed result for the same inputs.
  EXPECT_EQ(error_of([&] { run_check_step(neighbours, "agent-claude", "test", {}); }), "no command to try");
  EXPECT_EQ(error_of([&] { run_check_step(neighbours, "agent-claude", "test", {{"command", "claude 'p"}}); }),
            "a ' is not closed in \"claude 'p\"");
}

TEST_F(CheckFlowTest, PlanIsSkippedInAFullRun) {
  use_path({testing::fakes("checks-agents")});
  // Without this variable the settings path is built from HOME.
  env_.unset("CLAUDE_CONFIG_DIR");
  auto results = run_check_steps(neighbours, "claude-hooks", {});
  // A full run leaves plan out, yet the step exists and answers "shown" when asked for by name
  // below.
  ASSERT_EQ(step_names(results), (std::vector<std::string>{"installed", "write"}));
  EXPECT_EQ(results[1].status, "ok") << results[1].out;
  EXPECT_EQ(run_check_step(neighbours, "claude-hooks", "plan", {}), step_ok("plan", "shown"));
  auto command = run_check_steps(neighbours, "command", {});
  EXPECT_EQ(command.front().step, "app");
  for (const auto& result : command) EXPECT_NE(result.step, "plan");
}

TEST_F(CheckFlowTest, FolderAndRecordingsOfSuperwhisper) {
  auto folder = make_dir("recordings");
  // Three folders, of which two get meta.json as a file and the third as a folder. Counting only
  // files gives 2.
  for (std::string name : {"one", "two", "three"}) stdfs::create_directories(folder / name);
  testing::write_text(folder / "one" / "meta.json", "{}");
  testing::write_text(folder / "two" / "meta.json", "{}");
  stdfs::create_directories(folder / "three" / "meta.json");  // a folder, not a file
  EXPECT_EQ(run_check_step(neighbours, "superwhisper", "recent", {{"folder", folder.string()}}), step_ok("recent", "2 recordings"));
  // The path is trimmed, and the message keeps the ~ as entered instead of the expanded path.
  EXPECT_EQ(run_check_step(neighbours, "superwhisper", "folder", {{"folder", " ~/nowhere "}}),
            step_failed("folder", "nofolder", "~/nowhere: no such folder"));
  // Without an operation to ask, the program counts as missing and there is nothing to show.
  EXPECT_EQ(run_check_step(neighbours, "superwhisper", "installed", {}), step_failed("installed", "missing", ""));
  // Used when no folder input is given. The folder "one" holds just a file and no recording
  // folders, so the step finds none.
  neighbours.superwhisper_recordings_dir = [&] { return std::optional(folder / "one"); };
  EXPECT_EQ(run_check_step(neighbours, "superwhisper", "recent", {}),
            step_failed("recent", "empty", "no recordings in " + (folder / "one").string()));
}

TEST_F(CheckFlowTest, SkillWriteReportsTheFirstRow) {
  // The operation is not set yet, which gives a failed step and no exception.
  EXPECT_EQ(run_check_step(neighbours, "skill", "write", {}).fail, "write");
  // The checks inside run only if the step calls the operation; the path in the result below
  // proves that it did. The state "Modified" is reported as a failure, "Updated" as ok with the
  // state in front of the path.
  neighbours.install_skill = [](std::uint32_t count, bool force) {
    EXPECT_EQ(count, 1u);
    EXPECT_FALSE(force);
    return std::vector<SkillInstallRow>{{"claude", "/h/.claude/skills/zenip", "Modified"}};
  };
  EXPECT_EQ(run_check_step(neighbours, "skill", "write", {}), step_failed("write", "modified", "/h/.claude/skills/zenip"));
  neighbours.install_skill = [](std::uint32_t, bool) {
    return std::vector<SkillInstallRow>{{"claude", "/h/s", "Updated"}};
  };
  EXPECT_EQ(run_check_step(neighbours, "skill", "write", {}), step_ok("write", "Updated: /h/s"));
}

TEST_F(CheckFlowTest, ParamsThatDoNotFitFailTheRequest) {
  IntegrationLocks locks;
  // The first request has no id, the second a number where a string belongs. The wording is left
  // open, but it has to be an Error, as error_of catches nothing else.
  EXPECT_NE(error_of([&] { integration_check(locks, neighbours, json::parse(R"({"step":"login"})")); }), "(no error)");
  EXPECT_NE(error_of([&] { integration_check(locks, neighbours, json::parse(R"({"id":"jira","inputs":{"site":5}})")); }), "(no error)");
}

}  // namespace
}  // namespace zenip::integrations
