// The real `zenip folder` commands against a real server on a temporary home (the
// Trash in its HOME), and the same methods over /api/rpc: what an agent and the pages
// see of the folder steps.
#include <gtest/gtest.h>

#include "core/process.hpp"
#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

using namespace std::chrono_literals;

// Runs the built `zenip folder` binary as a child process against a live server, and calls the
// same methods over HTTP for what the commands leave out. `run` starts a command, `answer_of`
// demands exit code 0 and parses its output, and a refusal is read from the raw result instead.
// Each test continues on the book its earlier steps changed, so the order of the commands matters.
class FolderCommands : public ::testing::Test {
 protected:
  process::Result run(std::vector<std::string> args) const {
    process::Command command;
    command.argv = {ZENIP_BINARY, "folder"};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    // Points the command at the home of this test's server, not at the one of whoever runs the
    // tests.
    command.env["ZENIP_HOME"] = server_.home().string();
    command.env["ZENIP_LOG"] = std::nullopt;
    command.cwd = server_.dir().path();
    command.timeout = 60s;
    return process::run(command);
  }
  json::object answer_of(const process::Result& result) const {
    // ASSERT cannot be used in a function that returns a value, so a failed command is recorded
    // with its error text and the parse below still runs.
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    return json::parse(result.stdout_text).as_object();
  }
  std::string book() const { return server_.book().string(); }

  // Has to stand before `server_`, whose initializer reads this path; members are built in the
  // order of declaration.
  TempDir home_;
  ConversationServer server_{"documents/book", {{"HOME", home_.path().string()}, {"TZ", "UTC"}}};
};

bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST_F(FolderCommands, CreateArchiveRestoreMoveAndRenameFromTheCommandLine) {
  const auto made = answer_of(run({"create", book(), "Getting started"}));
  EXPECT_EQ(made.at("folder"), "getting-started");
  EXPECT_FALSE(made.contains("undo")) << "the token is the pages' own";
  EXPECT_TRUE(std::filesystem::exists(server_.book() / "getting-started" / ".gitkeep"));
  EXPECT_EQ(answer_of(run({"create", book(), "Getting started"})).at("folder"), "getting-started-2");

  const auto both = run({"rename", book(), "getting-started", "x", "--title", "G"});
  EXPECT_NE(both.exit_code, 0);
  EXPECT_TRUE(holds(both.stderr_text, "give the folder a new name on disk or a new --title, one of them"))
      << both.stderr_text;
  EXPECT_EQ(answer_of(run({"rename", book(), "getting-started-2", "--title", "Second"})).at("title"), "Second");
  // The new title left the directory's name alone, so the folder is still addressed as
  // `getting-started-2` here.
  EXPECT_EQ(answer_of(run({"rename", book(), "getting-started-2", "second"})).at("folder"), "second");

  const auto archived = answer_of(run({"archive", book(), "docs"}));
  const std::string place(archived.at("folder").as_string());
  EXPECT_TRUE(place.starts_with("archive/2026-12-17-0900")) << place;
  // `place` ends in the folder itself, so `..` is the stamp folder that holds the marker.
  EXPECT_EQ(read_text(server_.book() / place / ".." / ".zenip-folder"), "docs\n");
  // Takes the key `docs` again, which forces the restore below to `docs-2`.
  answer_of(run({"create", book(), "Docs"}));
  const auto restored = answer_of(run({"restore", book(), "docs"}));
  EXPECT_EQ(restored.at("folder"), "docs-2");
  EXPECT_TRUE(std::filesystem::exists(server_.book() / "docs-2" / "spec.md"));

  EXPECT_EQ(answer_of(run({"move", book(), "docs-2", "--to", "/getting-started/"})).at("folder"),
            "getting-started/docs-2");
  EXPECT_TRUE(std::filesystem::exists(server_.book() / "getting-started" / "docs-2" / "flows.md"));
  // The placeholder goes once the folder holds something else.
  EXPECT_FALSE(std::filesystem::exists(server_.book() / "getting-started" / ".gitkeep"));
  answer_of(run({"favorite", book(), "getting-started"}));
  const auto document = server_.call("document.get", json::object{{"target", "d1"}});
  // A starred folder is stored with a trailing slash, which sets it apart from a page of the same
  // name.
  EXPECT_TRUE(holds(json::to_compact(document), "\"getting-started/\"")) << json::to_compact(document);
}

TEST_F(FolderCommands, TheMethodsOverHttpAnswerTheirTokensAndRefusals) {
  auto rpc = [&](std::string method, json::object params) {
    return server_.rpc(json::object{{"id", 1}, {"method", method}, {"params", params}}).as_object();
  };
  const auto made = rpc("folder.create", {{"document", "d1"}, {"title", "Plans"}});
  const auto& result = made.at("result").as_object();
  ASSERT_TRUE(result.contains("undo")) << json::to_compact(made);
  const auto undone = rpc("folder.undo", {{"token", result.at("undo")}});
  // The undo answers with the key of the folder it removed; title and counts come back empty.
  EXPECT_EQ(json::to_compact(undone.at("result")), R"({"folder":"plans","title":"","pages":0,"links":0,"threads":0})");
  EXPECT_FALSE(std::filesystem::exists(server_.book() / "plans"));
  // A token works once: the same one is refused after its step was undone.
  const auto again = rpc("folder.undo", {{"token", result.at("undo")}});
  EXPECT_EQ(json::to_compact(again.at("error")),
            R"({"code":"invalid_request","message":"that step can no longer be undone"})");
  const auto refused = rpc("folder.delete", {{"document", "d1"}, {"folder", "docs"}});
  EXPECT_EQ(refused.at("error").at("message"), "Docs holds 2 pages: archive it instead");
  // Moving a folder below itself would leave it without a parent, so it is refused.
  const auto into_itself = rpc("folder.move", {{"document", "d1"}, {"folder", "docs"}, {"into", "docs"}});
  EXPECT_EQ(into_itself.at("error").at("message"), "a folder cannot go into itself");
  const auto facts = rpc("folder.facts", {{"document", "d1"}, {"folder", "docs"}});
  EXPECT_EQ(facts.at("result").at("pages"), 2);
  EXPECT_TRUE(facts.at("result").as_object().contains("titled"));
}

}  // namespace
}  // namespace zenip::testing
