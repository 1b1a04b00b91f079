// The integration methods against a real server: the list, turning integrations on
// and off as the settings page does, and an agent's form that checks first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "server/settings_feature/settings_server.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Empty features or inputs are left out of the request altogether. A call with the id alone thus
// says nothing about features, which is not the same as sending an empty list.
json::value id_params(std::string_view id, json::array features = {}, json::object inputs = {}) {
  json::object params;
  params["id"] = id;
  if (!features.empty()) params["features"] = std::move(features);
  if (!inputs.empty()) params["inputs"] = std::move(inputs);
  return params;
}

TEST(IntegrationList, ListsEveryIntegrationWithWhoItSendsTo) {
  SettingsServer server;
  // Superwhisper is turned on with a folder that does not exist, so that enabled and ready differ
  // in its entry.
  write_text(server.home / "config.toml", "[superwhisper]\nenabled = true\nrecordings = \"/no/such/folder\"\n");
  json::value answer = server.socket_call("integration.list").at("result");
  std::vector<std::string> ids;
  std::vector<std::string> sending;
  for (const auto& entry : answer.at("integrations").as_array()) {
    ids.emplace_back(entry.at("id").as_string());
    // sends is there only for integrations that pass data to someone else. The others lack the
    // member altogether, so it has to be looked up with if_contains.
    if (const auto* sends = entry.as_object().if_contains("sends")) {
      sending.push_back(std::string(entry.at("id").as_string()) + ":" + std::string(sends->as_string()));
    }
    if (entry.at("id") == json::value("superwhisper")) {
      EXPECT_EQ(entry.at("enabled"), json::value(true));
      EXPECT_EQ(entry.at("ready"), json::value(false)) << "its recordings folder is missing";
    } else if (entry.at("id") == json::value("github")) {
      // An integration that is off still counts as ready, as this entry shows.
      EXPECT_EQ(json::to_compact(entry), R"({"id":"github","enabled":false,"ready":true,"sends":"GitHub"})");
    }
  }
  // The order is part of the answer. The disable test below reads jev by its position, 7 counted
  // from 0, so an entry added before it has to be reflected there as well.
  EXPECT_EQ(ids, (std::vector<std::string>{"github", "gitlab", "jira", "confluence", "linear", "slack", "figma", "jev",
                                           "superwhisper", "claude-hooks", "opencode", "skill", "command", "herdr",
                                           "editors", "agent-claude", "agent-codex", "agent-opencode"}));
  EXPECT_EQ(sending, (std::vector<std::string>{"github:GitHub", "gitlab:GitLab", "jira:Atlassian",
                                               "confluence:Atlassian", "linear:Linear", "slack:Slack", "figma:Figma",
                                               "jev:jev.app"}));
  EXPECT_EQ(answer.at("pending"), json::value(false));

  // Detection asks only the programs on this computer; none are installed here.
  json::value detected = server.socket_call("integration.detect").at("result");
  // Agents that are not installed still get an entry, so the count stays at three.
  EXPECT_EQ(detected.at("agents").as_array().size(), 3u) << json::to_compact(detected);
  EXPECT_TRUE(detected.as_object().contains("herdr")) << json::to_compact(detected);
}

// ZENIP_SUPERWHISPER_DIR names the recordings folder as it stands, a "~" included, as
// dictation reads it: the list calls Superwhisper ready only when that folder is there.
TEST(IntegrationList, TheRecordingsFolderOfTheVariableIsTakenLiterally) {
  // Each call starts a server of its own, because the variable is handed over when the server is
  // created.
  auto superwhisper_ready = [](const std::string& folder) {
    SettingsServer server({{"ZENIP_SUPERWHISPER_DIR", folder}});
    // This is the folder that "~/rec" would mean if it were expanded. With it in place, a server
    // that expanded the "~" would answer ready and fail the test.
    std::filesystem::create_directories(server.user / "rec");
    write_text(server.home / "config.toml", "[superwhisper]\nenabled = true\n");
    json::value reply = server.socket_call("integration.list");
    // ASSERT macros need a function that returns void, so this lambda records the failure and
    // returns by hand. The test is then marked failed even where false is the expected answer.
    if (!reply.as_object().contains("result")) {
      ADD_FAILURE() << json::to_compact(reply);
      return false;
    }
    for (const auto& entry : reply.at("result").at("integrations").as_array()) {
      if (entry.at("id") == json::value("superwhisper")) return entry.at("ready") == json::value(true);
    }
    ADD_FAILURE() << "no superwhisper entry";
    return false;
  };
  EXPECT_FALSE(superwhisper_ready("~/rec")) << "only HOME/rec is there, no folder named ~";
  TempDir recordings;
  std::filesystem::create_directories(recordings / "rec");
  // A folder that does exist gives ready, which shows that the false above comes from the "~" and
  // not from the variable being ignored.
  EXPECT_TRUE(superwhisper_ready((recordings / "rec").string()));
}

// What the settings page's enable writes, by integration and features.
TEST(IntegrationEnable, ThePageFormWritesTheIntegrationsSettings) {
  SettingsServer server;
  struct Case {
    json::value params;
    std::vector<std::string> lines;  // in config.toml afterwards
  };
  // Without features, github gets both of its switches on. With a list, the features left out are
  // written as false: naming only chips turns pull_requests off, and naming only learn turns
  // detect off for jev. An agent has no enabled line, its command being what turns it on.
  const std::vector<Case> cases = {
      {id_params("github"), {"chips = true", "pull_requests = true", "enabled = true"}},
      {id_params("github", {"chips"}), {"chips = true", "pull_requests = false"}},
      {id_params("jev", {"learn"}), {"[jev]\ndetect = false\nenabled = true", "learn = true"}},
      {id_params("jira", {}, {{"site", "  "}}), {"[jira]\nchips = true\nenabled = true"}},
      {id_params("gitlab"), {"hosts = [\"gitlab.com\"]"}},
      {id_params("agent-codex"), {"[agents.codex]\ncommand = [\"codex\", \"exec\", \"--skip-git-repo-check\"]"}},
  };
  // The cases share one server, so config.toml grows from case to case and the second github case
  // overwrites the first.
  for (const auto& c : cases) {
    json::value reply = server.page_call("settings.integration.enable", c.params);
    ASSERT_EQ(outcome(reply).first, "ok") << json::to_compact(reply);
    EXPECT_EQ(reply.at("result").as_object().size(), 1u);
    std::string text = server.config_text();
    // The whole file is searched, earlier cases included. A line that several integrations could
    // write needs its table header in front of it, as the jev and jira ones have.
    for (const auto& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  EXPECT_EQ(server.config_text().find("site"), std::string::npos) << "a blank site is no site";
}

TEST(IntegrationDisable, TurnsOffOrSaysThereIsNoSuchIntegration) {
  SettingsServer server;
  write_text(server.home / "config.toml",
             "[jev]\nenabled = true\n\n[github]\nenabled = true\n\n[agents.codex]\ncommand = [\"codex\"]\n");
  // Both methods are open to the socket and refuse an unknown id with the same words. That differs
  // from enable, whose settings form is for the page only.
  for (const char* method : {"integration.disable", "settings.integration.disable"}) {
    auto [code, message] = outcome(server.socket_call(method, id_params("nope")));
    EXPECT_EQ(code, "invalid_request");
    EXPECT_EQ(message, "there is no integration nope");
  }
  // No keychain file for jev: nothing to delete, still turned off.
  json::value jev = server.socket_call("integration.disable", id_params("jev"));
  ASSERT_EQ(outcome(jev).first, "ok") << json::to_compact(jev);
  // The answer carries the whole list, in the order of integration.list, where jev is at index 7.
  EXPECT_EQ(jev.at("result").at("integrations").at(7).at("enabled"), json::value(false));
  ASSERT_EQ(outcome(server.socket_call("settings.integration.disable", id_params("github"))).first, "ok");
  ASSERT_EQ(outcome(server.socket_call("integration.disable", id_params("agent-codex"))).first, "ok");
  // The two ways of turning off show here: jev and github keep their tables with enabled set to
  // false, while the agent loses its whole table, since it has no switch to set.
  EXPECT_EQ(server.config_text(), "[jev]\nenabled = false\n\n[github]\nenabled = false\n");
}

// An agent's form runs the checks first; a failing step changes nothing.
TEST(IntegrationEnable, TheAgentFormStopsAtAFailedCheck) {
  SettingsServer server;
  // The text is taken before the call and compared afterwards, so even a partial write ahead of
  // the failing step would show.
  const std::string before = server.config_text();
  auto [code, message] = outcome(server.socket_call("integration.enable", id_params("github")));
  EXPECT_EQ(code, "check_failed");
  // Only the start of the message is compared, which leaves open which of github's steps fails
  // first.
  EXPECT_TRUE(message.starts_with("github failed at ")) << message;
  EXPECT_EQ(server.config_text(), before);
  // The page's form of enable is refused on the local socket.
  EXPECT_EQ(outcome(server.socket_call("settings.integration.enable", id_params("github"))).first, "forbidden");
}


// Once its checks pass, an agent's enable of an integration that sends nothing away
// answers every integration as the list does, the one turned on ready.
TEST(IntegrationEnable, TheAgentFormAnswersTheIntegrationsOnceTheChecksPass) {
  SettingsServer server;
  json::object inputs;
  inputs["path"] = std::string(ZENIP_FAKES_DIR) + "/herdr-json/herdr";
  json::value reply = server.socket_call("integration.enable", id_params("herdr", {}, inputs));
  ASSERT_EQ(outcome(reply).first, "ok") << json::to_compact(reply);
  // The whole answer is compared, which shows that herdr alone has become enabled and that its
  // neighbours are unchanged.
  EXPECT_EQ(json::to_compact(reply.at("result")),
            R"({"integrations":[{"id":"github","enabled":false,"ready":true,"sends":"GitHub"},)"
            R"({"id":"gitlab","enabled":false,"ready":true,"sends":"GitLab"},)"
            R"({"id":"jira","enabled":false,"ready":true,"sends":"Atlassian"},)"
            R"({"id":"confluence","enabled":false,"ready":true,"sends":"Atlassian"},)"
            R"({"id":"linear","enabled":false,"ready":true,"sends":"Linear"},)"
            R"({"id":"slack","enabled":false,"ready":true,"sends":"Slack"},)"
            R"({"id":"figma","enabled":false,"ready":true,"sends":"Figma"},)"
            R"({"id":"jev","enabled":false,"ready":true,"sends":"jev.app"},)"
            R"({"id":"superwhisper","enabled":false,"ready":true},{"id":"claude-hooks","enabled":false,"ready":true},)"
            R"({"id":"opencode","enabled":false,"ready":true},{"id":"skill","enabled":false,"ready":true},)"
            R"({"id":"command","enabled":false,"ready":true},{"id":"herdr","enabled":true,"ready":true},)"
            R"({"id":"editors","enabled":false,"ready":true},{"id":"agent-claude","enabled":false,"ready":true},)"
            R"({"id":"agent-codex","enabled":false,"ready":true},{"id":"agent-opencode","enabled":false,"ready":true}]})");
}
TEST(IntegrationCheck, OneStepGivesOneResult) {
  SettingsServer server;
  // The params are built by hand because id_params has no step.
  json::object params;
  params["id"] = "herdr";
  params["step"] = "installed";
  json::value reply = server.socket_call("integration.check", params);
  if (outcome(reply).first != "ok") {
    // The step names differ by integration; the error names the ones it has.
    FAIL() << json::to_compact(reply);
  }
  EXPECT_EQ(reply.at("result").at("id").as_string(), "herdr");
  // One result means that the named step ran by itself, without the others of herdr. Its status is
  // not looked at, since the call succeeds even when a step fails.
  ASSERT_EQ(reply.at("result").at("results").as_array().size(), 1u);
  // Without an id there is nothing to check, so the call itself is refused.
  EXPECT_EQ(outcome(server.socket_call("integration.check", json::object{})).first, "invalid_params");
}

// The skill integration writes the agent skill into Claude Code's folder and takes it
// out again, leaving what the human put beside it.
TEST(IntegrationSwitch, TheSkillIsInstalledAndRemoved) {
  // Declared before the server, this folder is deleted after the server has gone, as locals are
  // destroyed in reverse order.
  TempDir claude;
  // The variable moves Claude Code's folder into the test, so a skill the human has installed is
  // not touched.
  SettingsServer server({{"CLAUDE_CONFIG_DIR", claude.path().string()}});
  const auto folder = claude.path() / "skills" / "zenip";
  json::value on = server.page_call("settings.integration.enable", id_params("skill"));
  ASSERT_EQ(outcome(on).first, "ok") << json::to_compact(on);
  EXPECT_TRUE(read_text(folder / "SKILL.md").starts_with("---\nname: zenip\n"));
  EXPECT_TRUE(std::filesystem::exists(folder / "reference" / "books.md"));
  // The file is added after the install, so the server has not seen it. Disabling must then remove
  // what the skill brought by name: deleting the whole zenip folder would take mine.txt with it.
  write_text(folder / "mine.txt", "kept");
  json::value off = server.page_call("settings.integration.disable", id_params("skill"));
  ASSERT_EQ(outcome(off).first, "ok") << json::to_compact(off);
  EXPECT_FALSE(std::filesystem::exists(folder / "SKILL.md"));
  // The folder reference goes as a whole and does not stay behind empty, while zenip itself stays
  // because mine.txt is still in it.
  EXPECT_FALSE(std::filesystem::exists(folder / "reference"));
  EXPECT_EQ(read_text(folder / "mine.txt"), "kept");
}

}  // namespace
}  // namespace zenip::testing
