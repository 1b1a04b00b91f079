// The start page's methods on a real server: the places offered (projects by their
// agent sessions of the last 30 days, then ~/Documents/zenip), a new document made and
// opened, and a folder chosen in the dialog (or its fixed stand-in) opened.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "core/error.hpp"
#include "server/folders/start_folders.hpp"
#include "server/settings_feature/settings_server.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// A project with a .git folder and `sessions` session files, `old` of them written 31 days ago.
void add_project(const stdfs::path& tool, const stdfs::path& project, int sessions, int old = 0) {
  stdfs::create_directories(project / ".git");
  std::string name = project.string();
  // The tool's folder for a project is its path with slashes and dots turned to dashes:
  // `/p/x/.claude` gives `-p-x--claude`.
  for (char& c : name) {
    if (c == '/' || c == '.') c = '-';
  }
  const stdfs::path folder = tool / "projects" / name;
  stdfs::create_directories(folder);
  for (int i = 0; i < sessions + old; ++i) {
    const auto file = folder / ("s" + std::to_string(i) + ".jsonl");
    write_text(file, "{}\n");
    // Files from index `sessions` on are dated back 31 days, one day past the limit of 30.
    if (i >= sessions) stdfs::last_write_time(file, stdfs::file_time_type::clock::now() - std::chrono::hours(24 * 31));
  }
  // Lies among the sessions without the `.jsonl` ending, so counting all files would give one too
  // many.
  write_text(folder / "notes.txt", "not a session");
}

// A reply without an error gives a text that matches no expected message, so the comparison fails
// with something readable.
std::string error_text(const json::value& reply) {
  const auto* error = reply.as_object().if_contains("error");
  return error == nullptr ? "(no error)" : std::string(error->at("message").as_string());
}

// Recent sessions decide the order: b 5, e 4, a and c 3, f 2. With five places given, d and g,
// with one each, drop out.
TEST(StartPlaces, FiveProjectsByRecentSessionsThenTheDocumentsFolder) {
  TempDir fixture;
  const auto tool = fixture / "claude";
  const auto p = fixture / "p";
  add_project(tool, p / "a", 3);
  add_project(tool, p / "b", 5);
  add_project(tool, p / "c", 3);
  add_project(tool, p / "d", 1);
  add_project(tool, p / "e", 4);
  add_project(tool, p / "f", 2);
  add_project(tool, p / "g", 1, 4);  // four of its five sessions are too old
  // Both sessions are too old, so the project counts none.
  add_project(tool, p / "old", 0, 2);
  // Nine sessions would put this one first, but a worktree below `.claude/worktrees` is not
  // offered.
  add_project(tool, p / "x" / ".claude" / "worktrees" / "w", 9);
  add_project(tool, p / "linked", 9);
  // `add_project` made `.git` a folder; here it becomes a file, as in a linked worktree, and the
  // project is left out despite its nine sessions.
  stdfs::remove_all(p / "linked" / ".git");
  write_text(p / "linked" / ".git", "gitdir: elsewhere\n");
  json::object projects;
  // `gone` is listed in the tool's file but never made on disk.
  for (std::string name : {"a", "b", "c", "d", "e", "f", "g", "old", "x/.claude/worktrees/w", "linked", "gone"}) {
    projects[(p / name).string()] = json::object();
  }
  write_text(tool / ".claude.json", json::to_compact(json::object{{"projects", projects}}));

  SettingsServer server({{"CLAUDE_CONFIG_DIR", tool.string()}});
  json::value reply = server.socket_call("start.places");
  ASSERT_TRUE(reply.as_object().contains("result")) << json::to_compact(reply);
  const auto user = server.user.string();
  // The whole text is compared, so the order of the keys counts too. The documents folder comes
  // last, has no `sessions` key and is shown with `~`; the projects lie outside the user's home
  // and are shown in full.
  const std::string expected =
      R"({"places":[)"
      R"({"path":")" + (p / "b").string() + R"(","shown":")" + (p / "b").string() + R"(","sessions":5,"repository":true},)"
      R"({"path":")" + (p / "e").string() + R"(","shown":")" + (p / "e").string() + R"(","sessions":4,"repository":true},)"
      R"({"path":")" + (p / "a").string() + R"(","shown":")" + (p / "a").string() + R"(","sessions":3,"repository":true},)"
      R"({"path":")" + (p / "c").string() + R"(","shown":")" + (p / "c").string() + R"(","sessions":3,"repository":true},)"
      R"({"path":")" + (p / "f").string() + R"(","shown":")" + (p / "f").string() + R"(","sessions":2,"repository":true},)"
      R"({"path":")" + user + R"(/Documents/zenip","shown":"~/Documents/zenip","repository":false}]})";
  EXPECT_EQ(json::to_compact(reply.at("result")), expected);
}

TEST(StartCreate, MakesTheFolderWithItsFirstPageAndOpensIt) {
  SettingsServer server;
  const auto repo = server.dir / "repo";
  stdfs::create_directories(repo / ".git");
  // The place holds a `.git` folder, so the document goes below `docs`. The name is trimmed for
  // the heading, and for the folder it is lowercased with punctuation and blanks reduced to single
  // dashes.
  json::value reply =
      server.page_call("start.create", json::object{{"place", repo.string()}, {"name", "  Hello, World!  "}});
  ASSERT_TRUE(reply.as_object().contains("result")) << json::to_compact(reply);
  const auto folder = repo / "docs" / "hello-world";
  EXPECT_EQ(read_text(folder / "index.md"), "# Hello, World!\n\n");
  const auto& document = reply.at("result").as_object();
  EXPECT_TRUE(document.contains("id")) << json::to_compact(reply);
  EXPECT_EQ(json::to_compact(document.at("path")), json::to_compact(json::value(folder.string())));

  const auto plain = server.dir / "plain";
  // The parameters also work as a list by position. This place has no `.git` and does not exist
  // yet: the document goes right below it, without `docs`, and the missing folders are made.
  // Umlauts stay, in lower case.
  json::value umlauts = server.page_call("start.create", json::array{plain.string(), "Über Größe"});
  ASSERT_TRUE(umlauts.as_object().contains("result")) << json::to_compact(umlauts);
  EXPECT_TRUE(stdfs::is_regular_file(plain / "über-größe" / "index.md"));

  struct Case {
    std::string place, name, message;
  };
  const std::vector<Case> cases = {
      {repo.string(), " \t ", "the document needs a name"},
      {repo.string(), "???", "??? gives no file name"},
      {repo.string(), "Hello World", (folder).string() + " exists already"},
      {"rel/place", "Fine",
       "rel/place is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the "
       "directory it runs in"},
  };
  for (const auto& c : cases) {
    json::value failed = server.socket_call("start.create", json::object{{"place", c.place}, {"name", c.name}});
    EXPECT_EQ(error_text(failed), c.message) << c.name;
    // The code is compared as JSON text, hence the quotes inside the string.
    EXPECT_EQ(json::to_compact(failed.at("error").at("code")), "\"invalid_request\"") << c.name;
  }
  // The refused relative place must not have been made below the server's home either.
  EXPECT_FALSE(stdfs::exists(server.home / "rel"));
}

TEST(StartChoose, OpensTheFixedFolderWithoutADialog) {
  TempDir fixture;
  stdfs::create_directories(fixture / "My Notes");
  write_text(fixture / "My Notes" / "index.md", "# Notes\n");
  SettingsServer server({{"ZENIP_CHOOSE_FOLDER", (fixture / "My Notes").string()}});
  json::value reply = server.socket_call("start.choose");
  ASSERT_TRUE(reply.as_object().contains("result")) << json::to_compact(reply);
  // Both sides go through the same JSON writer, so escaped characters in the path cannot make them
  // differ.
  EXPECT_EQ(json::to_compact(reply.at("result").at("path")), json::to_compact(json::value((fixture / "My Notes").string())));
}

// A dialog closed without a folder answers the bare `cancelled` object, no document.
TEST(StartChoose, AnswersCancelledWhenNoFolderIsPicked) {
  // No session bus, so no portal: the stand-in chooser is asked, and is closed.
  SettingsServer server(std::map<std::string, std::string>{
      {"ZENIP_NO_DESKTOP", ""}, {"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", ""}});
  // Exit status 1 is how zenity reports a closed dialog.
  write_program(server.bin / "zenity", "#!/bin/sh\nexit 1\n");
  json::value reply = server.socket_call("start.choose");
  ASSERT_TRUE(reply.as_object().contains("result")) << json::to_compact(reply);
  EXPECT_EQ(json::to_compact(reply.at("result")), R"({"cancelled":true})");
}

// Takes the chooser as a parameter and turns a path, no choice or an error into one string to
// compare.
std::string choice_or_error(const std::function<std::optional<std::string>()>& choose) {
  try {
    auto choice = choose();
    return choice ? *choice : "(cancelled)";
  } catch (const Error& error) {
    return "error: " + error.message();
  }
}

// The folder dialog after the portal: zenity's chooser.
constexpr const char* dialog_program = "zenity";
// The full argument list in order; an added, missing or reordered argument fails the comparison
// below.
const std::vector<std::string> dialog_arguments = {"--file-selection", "--directory", "--title=Open a folder of markdown pages in zenip"};

TEST(ChooseStartFolder, TheDialogsAnswersAndFailures) {
  TempDir dir;
  ScopedEnv zenip_home("ZENIP_HOME", (dir / "home").string());
  ScopedEnv no_fixed("ZENIP_CHOOSE_FOLDER", nullptr);
  ScopedEnv desktop("ZENIP_NO_DESKTOP", nullptr);
  ScopedEnv path("PATH", (dir / "bin").string());
  // No session bus: the desktop portal (tested in portal_dialog_test.cpp) stays out.
  ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv no_runtime("XDG_RUNTIME_DIR", nullptr);
  // The folder is there but still empty, so the first call finds no zenity and the failed start
  // must come back as an error, not as a cancelled choice.
  stdfs::create_directories(dir / "bin");
  EXPECT_EQ(choice_or_error(server::api::choose_start_folder),
            std::string("error: starting ") + dialog_program + ": " + dialog_program + ": command not found");
  struct Case {
    std::string script;
    std::string outcome;
  };
  // The line break and a closing slash are taken off, except that `/` stays itself. Blanks with
  // exit status 0 are an error, while status 1 is a cancelled choice.
  const std::vector<Case> cases = {
      {"printf '/Users/me/notes/\\n'", "/Users/me/notes"},
      {"printf '/\\n'", "/"},
      {"printf '  \\n'", "error: the dialog gave no folder"},
      {"exit 1", "(cancelled)"},
  };
  // The script overwrites this file on each start, so it holds the arguments of the current case
  // alone.
  const auto calls = dir / "calls";
  for (const auto& c : cases) {
    // The stand-in dialog writes down how it was started, one argument a line.
    write_program(dir / "bin" / dialog_program,
                  "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '" + calls.string() + "'\n" + c.script + "\n");
    EXPECT_EQ(choice_or_error(server::api::choose_start_folder), c.outcome) << c.script;
    std::string wanted;
    for (const auto& argument : dialog_arguments) wanted += argument + "\n";
    EXPECT_EQ(read_text(calls), wanted) << c.script;
  }
  {
    // Set but empty, the fixed folder stands for a closed dialog. The inner scope puts the
    // variable back, so it does not answer the last check.
    ScopedEnv fixed("ZENIP_CHOOSE_FOLDER", "");
    EXPECT_EQ(choice_or_error(server::api::choose_start_folder), "(cancelled)");
  }
  // The script from the last case is still in `bin` and would give `(cancelled)`. The error shows
  // that the switch comes before the dialog, and the refused action is still written to the log.
  ScopedEnv off("ZENIP_NO_DESKTOP", "1");
  EXPECT_EQ(choice_or_error(server::api::choose_start_folder), "error: desktop actions are off");
  EXPECT_NE(read_text(dir / "home" / "desktop.log").find("choose folder"), std::string::npos);
}

}  // namespace
}  // namespace zenip::testing
