// Choosing a git program on the settings page: `settings.git_check` against a real
// server, with stand-in programs that answer like git or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "git/git_check.hpp"
#include "server/settings_feature/settings_server.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// The script prints the same answer whatever its arguments are, so only the text decides whether
// it passes for git. The answer stands between single quotes in the shell and must not contain
// one.
void write_script(const stdfs::path& path, const std::string& answer) {
  write_text(path, "#!/bin/sh\necho '" + answer + "'\n");
  // Without the execute bit the script could not be started as a program, and even the good
  // answers would be refused.
  stdfs::permissions(path, stdfs::perms::owner_all);
}

TEST(GitVersion, ReadsTheNumberOfAGitAnswer) {
  // The number must start with a digit directly after "git version " and ends at the last digit
  // before anything else: 2.45.1.windows.1 gives 2.45.1, and the dot at the end of "2." is
  // dropped. Spaces around the line do not matter, but the case of the letters does.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"git version 2.39.5", "2.39.5"},
      {"  git version 2.45.1.windows.1  ", "2.45.1"},
      {"git version 2.", "2"},
      {"git version .5", std::nullopt},
      {"git version", std::nullopt},
      {"Git version 2.39.5", std::nullopt},
      {"hub version 2.14", std::nullopt},
  };
  for (const auto& [line, version] : cases) EXPECT_EQ(git::parse_git_version(line), version) << line;
}

TEST(GitCheck, StoresAProgramThatAnswersLikeGitAndRefusesOthers) {
  SettingsServer server;
  const stdfs::path tools = server.dir / "tools";
  write_script(tools / "git", "git version 2.39.5");
  // This git lies one level down, in bin, so typing the folder portable only works if bin is
  // searched too.
  write_script(tools / "portable" / "bin" / "git", "git version 2.45.1.windows.1");
  write_script(tools / "hello", "hello");
  stdfs::create_directories(tools / "empty");
  struct Case {
    std::string typed;
    std::string answer;
  };
  const std::string git = (tools / "git").string();
  // The answers are compared as whole JSON texts, so the order of the members counts. The fourth
  // path is typed with spaces and double quotes around it, and both are gone from the path that
  // comes back.
  const std::vector<Case> cases = {
      {"no/such/thing", R"({"ok":false,"reason":"no_file","error":"No file there. zenip looked for no/such/thing.","looked_for":"no/such/thing"})"},
      {(tools / "empty").string(), R"({"ok":false,"reason":"no_git_in_folder","error":"This folder has no git in it.","looked_for":")" + (tools / "empty").string() + "\"}"},
      {(tools / "hello").string(), R"({"ok":false,"reason":"not_git","error":"This file does not answer like git.","looked_for":")" + (tools / "hello").string() + "\"}"},
      {" \"" + git + "\" ", R"({"ok":true,"path":")" + git + R"(","version":"2.39.5"})"},
      {(tools / "portable").string(), R"({"ok":true,"path":")" + (tools / "portable" / "bin" / "git").string() + R"(","version":"2.45.1"})"},
  };
  for (const auto& c : cases) {
    json::object params;
    params["path"] = c.typed;
    json::value reply = server.page_call("settings.git_check", params);
    // A refused path is still a successful call: the refusal is in the result, as ok false with a
    // reason. Only a request without a path, at the end of this test, is an error of the call
    // itself.
    ASSERT_EQ(outcome(reply).first, "ok") << json::to_compact(reply);
    EXPECT_EQ(json::to_compact(reply.at("result")), c.answer) << c.typed;
  }
  // The last accepted case decides what is stored, so the order of the cases matters here. The
  // file names the program found inside portable, not the folder that was typed.
  EXPECT_NE(server.config_text().find("[git]\npath = \"" + (tools / "portable" / "bin" / "git").string() + "\""),
            std::string::npos)
      << server.config_text();
  EXPECT_EQ(outcome(server.page_call("settings.git_check", json::object{})).first, "invalid_params");
}

// A typed "~" alone, or followed by "\\", is the home folder too, and the path stored is
// the expanded one: the program checked is the program the git report then names.
TEST(GitCheck, ATildeAloneOrWithABackslashIsTheHomeFolder) {
  SettingsServer server;
  write_script(server.user / "bin" / "git", "git version 2.1.0");
  const std::string git = (server.user / "bin" / "git").string();
  // All three lead to the one script: "~" is searched down to bin/git, "~\bin" names the folder
  // that holds it, and "~/bin/git" names the file.
  for (const std::string typed : {"~", "~\\bin", "~/bin/git"}) {
    json::object params;
    params["path"] = typed;
    json::value reply = server.page_call("settings.git_check", params);
    ASSERT_EQ(outcome(reply).first, "ok") << json::to_compact(reply);
    EXPECT_EQ(json::to_compact(reply.at("result")), R"({"ok":true,"path":")" + git + R"(","version":"2.1.0"})") << typed;
  }
  EXPECT_NE(server.config_text().find("[git]\npath = \"" + git + "\""), std::string::npos) << server.config_text();
  // The report must show the expanded path too, not the "~" that was typed.
  json::value list = server.page_call("config.list").at("result");
  EXPECT_EQ(list.at("git").at("chosen"), json::value(git)) << json::to_compact(list.at("git"));
}

// The settings page reads the git report from `config.list`; the program a path check
// stores is started by every later git run, so agents on the socket cannot set it.
TEST(GitReport, ListedOverThePageAndChosenOnlyThere) {
  SettingsServer server;
  write_script(server.dir / "tools" / "git", "git version 2.39.5");
  json::object params;
  params["path"] = (server.dir / "tools" / "git").string();
  // The same params go over both ways in, so the only difference between this refusal and the
  // success below is the socket.
  EXPECT_EQ(outcome(server.socket_call("settings.git_check", params)).first, "forbidden");
  // The refusal has to come before anything is written, not just change the answer.
  EXPECT_EQ(server.config_text().find("[git]"), std::string::npos);
  ASSERT_EQ(outcome(server.page_call("settings.git_check", params)).first, "ok");
  json::value list = server.page_call("config.list").at("result");
  ASSERT_TRUE(list.as_object().contains("git")) << json::to_compact(list);
  const auto& report = list.at("git").as_object();
  std::vector<std::string> keys;
  for (const auto& member : report) keys.emplace_back(member.key());
  // The names are compared in order, so a member added, renamed or moved in the report must be
  // changed here too.
  EXPECT_EQ(keys, (std::vector<std::string>{"state", "mode", "program", "found", "chosen", "reads_too", "candidates",
                                            "reads", "diffs", "writes", "install"}));
  // The stored path makes the state chosen while the mode stays auto: the two are separate
  // members, and the path check leaves the mode alone.
  EXPECT_EQ(report.at("state"), json::value("chosen"));
  EXPECT_EQ(report.at("mode"), json::value("auto"));
  EXPECT_EQ(report.at("program").at("version"), json::value("2.39.5"));
  EXPECT_EQ(report.at("writes"), json::value((server.dir / "tools" / "git").string()));
}

}  // namespace
}  // namespace zenip::testing
