// The peek and editor methods against a real server and a real git repository: files
// and folders of a project a message points into, in the working tree, at a commit and
// on other branches and worktrees; branch links of a page; refusals of what lies
// outside the project or holds secrets; the editor started at a line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "git/fixture.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

std::string text_of(const json::value& value) { return std::string(value.as_string()); }

// Each test has a repository and a server of its own. The derived fixtures change only the
// server's environment, through extra_env.
class Peek : public ::testing::Test {
 protected:
  void SetUp() override {
    // Planted for the refusals: a file beside the repository, a link to it from inside under a
    // harmless name, and a file whose name marks it as holding secrets, with part of it in
    // capitals.
    write_text(git_.outside / "secret.txt", "not yours\n");
    stdfs::create_symlink(git_.outside / "secret.txt", git_.repo / "innocent.txt");
    write_text(git_.repo / "prod.PRIVATE.env.json", "{}\n");
    // extra_env is called from SetUp and not from a constructor, so the override of a derived
    // fixture is the one that runs.
    server_ = std::make_unique<ConversationServer>("documents/book", extra_env());
    // A message that points at a file of the repository makes it a known project.
    server_->call("comment.add", json::object({{"document", "d1"},
                                         {"body", "look here"},
                                         {"file", (repo() / "src/app.rs").string()},
                                         {"root", repo().string()}}));
  }
  // Asked once, before the server starts. git_ is already there, so an override can also put
  // programs into its directory.
  virtual std::map<std::string, std::string> extra_env() { return {}; }

  stdfs::path repo() const { return git_.repo; }
  std::string error_of(std::string_view method, const json::value& p) {
    return std::string(server_->error(method, p).at("message").as_string());
  }
  // Without `at` the key is left out of the request and the file is read from the working tree;
  // with it, the file is read at that commit or branch.
  json::value peek_file(const stdfs::path& path, std::optional<std::string> at = std::nullopt) {
    json::object p{{"root", repo().string()}, {"path", path.string()}};
    if (at) p["at"] = *at;
    return server_->call("peek.file", p);
  }

  // Declared before server_, so the server goes first and the repository it reads from after it.
  GitFixture git_;
  std::unique_ptr<ConversationServer> server_;
};

TEST_F(Peek, ShowsAFileWithTheFoldersAboveIt) {
  auto peek = peek_file(repo() / "src/app.rs");
  EXPECT_EQ(peek.at("text"), "fn main() {\n    println!(\"hello\");\n}\n");
  EXPECT_EQ(text_of(peek.at("root")), repo().string());
  const auto& folders = peek.at("folders").as_array();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(text_of(folders[0].at("dir")), repo().string());
  EXPECT_EQ(text_of(folders[1].at("dir")), (repo() / "src").string());
  EXPECT_EQ(folders[1].at("entries").at(0).at("name"), "app.rs");
  // `at` is only in an answer read at a commit, so its absence marks the working tree.
  EXPECT_FALSE(peek.as_object().contains("at"));

  // The root itself is a folder and has no text. `withheld` says so, the size is 0, and `folders`
  // holds the root's own listing alone.
  auto root = peek_file(repo());
  EXPECT_EQ(root.at("withheld"), "folder");
  EXPECT_EQ(root.at("size"), 0);
  EXPECT_EQ(root.at("folders").as_array().size(), 1u);
}

TEST_F(Peek, RefusesWhatItMustNotShow) {
  // Each row is one request with its full message. The two that lead outside are answered with the
  // resolved target: both r/innocent.txt and r/../outside/secret.txt are named as the secret.txt
  // outside. In the last row a folder below the root is refused as missing, whereas the root
  // itself is answered as a folder.
  struct Case {
    std::string root, path, message;
  };
  const std::string r = repo().string();
  for (const auto& c : std::vector<Case>{
           {r, "src/app.rs",
            "src/app.rs is relative. The server needs an absolute path; the zenip CLI resolves relative paths "
            "against the directory it runs in"},
           {git_.outside.string(), (git_.outside / "secret.txt").string(),
            git_.outside.string() + " is no project a message or a review points into"},
           {r, r + "/prod.PRIVATE.env.json", "zenip does not show http-client.private.env.json, it holds secrets"},
           // A link inside the project that points out of it, and a path climbing out.
           {r, r + "/innocent.txt", (git_.outside / "secret.txt").string() + " lies outside the project " + r},
           {r, r + "/../outside/secret.txt",
            (git_.outside / "secret.txt").string() + " lies outside the project " + r},
           {r, r + "/src", r + "/src does not exist"},
       }) {
    // The path is printed with a failure to tell the rows apart, and as this is an EXPECT the
    // remaining rows still run.
    EXPECT_EQ(error_of("peek.file", json::object({{"root", json::value(c.root)}, {"path", json::value(c.path)}})), c.message)
        << c.path;
  }
}

TEST_F(Peek, LargeAndBinaryFilesAreWithheldPlainly) {
  // The two sides of the size limit: 1,048,576 bytes are still shown, one byte more is withheld.
  write_text(repo() / "exact.txt", std::string(1'048'576, 'a'));
  write_text(repo() / "large.txt", std::string(1'048'577, 'a'));
  // 8001 bytes whose last one, at index 8000, is a NUL. Only the first 8000 bytes decide, so this
  // file is shown as text.
  std::string late_nul(8001, 'a');
  late_nul[8000] = '\0';
  // The copy keeps the late NUL and gets one at index 7999, the last place that is looked at, so
  // it is withheld as binary.
  std::string early_nul = late_nul;
  early_nul[7999] = '\0';
  write_text(repo() / "late.bin", late_nul);
  write_text(repo() / "early.bin", early_nul);
  EXPECT_TRUE(peek_file(repo() / "exact.txt").as_object().contains("text"));
  auto large = peek_file(repo() / "large.txt");
  EXPECT_EQ(large.at("withheld"), "large");
  // The real size is answered although the text is not.
  EXPECT_EQ(large.at("size"), 1'048'577);
  EXPECT_FALSE(large.as_object().contains("text"));
  EXPECT_TRUE(peek_file(repo() / "late.bin").as_object().contains("text"));
  EXPECT_EQ(peek_file(repo() / "early.bin").at("withheld"), "binary");
}

TEST_F(Peek, ListsAtMost2000EntriesFoldersFirst) {
  // One folder and 2000 files make 2001 entries. The folder sorts to the front before the cut, so
  // z stays and one of the files is the entry counted in `more`.
  stdfs::create_directories(repo() / "many/z");
  for (int i = 0; i < 2000; ++i) write_text(repo() / "many" / ("f" + std::to_string(i)), "");
  auto listing = server_->call("peek.browse", json::object({{"root", repo().string()}, {"dir", (repo() / "many").string()}}));
  EXPECT_EQ(listing.at("entries").as_array().size(), 2000u);
  EXPECT_EQ(listing.at("more"), 1);
  EXPECT_EQ(listing.at("entries").at(0).at("name"), "z");
  EXPECT_EQ(listing.at("entries").at(0).at("folder"), true);

  // Compared by bytes, B would stand before a; the names are compared in lower case instead. The
  // folder z goes ahead of both.
  stdfs::create_directories(repo() / "order/z");
  write_text(repo() / "order/B", "");
  write_text(repo() / "order/a", "");
  auto order = server_->call("peek.browse", json::object({{"root", repo().string()}, {"dir", (repo() / "order").string()}}));
  EXPECT_EQ(json::to_compact(order.at("entries")),
            R"([{"name":"z","folder":true},{"name":"a","folder":false},{"name":"B","folder":false}])");
  // When nothing was cut off, `more` is left out rather than sent as 0.
  EXPECT_FALSE(order.as_object().contains("more"));
  // README.md exists, so the refusal is about its being a file, not about a missing path.
  EXPECT_EQ(error_of("peek.browse", json::object({{"root", repo().string()}, {"dir", (repo() / "README.md").string()}})),
            (repo() / "README.md").string() + " is no folder");
}

TEST_F(Peek, ReadsAtACommit) {
  auto at_main = peek_file(repo() / "README.md", "main");
  EXPECT_EQ(at_main.at("text"), "# Title\n\nintro\n\n## Usage\n\nrun it\n");  // not the edited working copy
  // The request says `main`, the answer gives the full commit id of 40 digits. It keeps naming the
  // same content when the branch moves on.
  EXPECT_EQ(at_main.at("at").as_string().size(), 40u);
  // The folder is named by its path in the working tree, although the entries come from the
  // branch.
  auto listing = server_->call("peek.browse", json::object({{"root", repo().string()}, {"dir", repo().string()},
                                                      {"at", "feature/x"}}));
  EXPECT_NE(json::to_compact(listing).find("feature.txt"), std::string::npos);
  // git would read a leading hyphen as an option, so such a name has to be refused as no commit.
  EXPECT_EQ(error_of("peek.file", json::object({{"root", repo().string()}, {"path", (repo() / "src/app.rs").string()},
                                          {"at", "-x"}})),
            "-x is no commit");
}

TEST_F(Peek, BranchesListTheCurrentFirstAndSwitch) {
  auto list = server_->call("peek.branches", json::object({{"root", repo().string()}}));
  EXPECT_EQ(list.at("current"), "main");
  EXPECT_EQ(list.at("branches").at(0).at("name"), "main");
  EXPECT_EQ(list.at("branches").at(1).at("name"), "feature/x");
  // feature/x is checked out in a worktree of its own, and the list tells where. The switch below
  // leads there.
  EXPECT_EQ(text_of(list.at("branches").at(1).at("worktree")), git_.feature_tree.string());

  // The path is given in the main working tree and answered in the branch's: repo/feature.txt
  // becomes feature.txt under feature_tree, and the text is read from there.
  auto there = server_->call("peek.switch", json::object({{"root", repo().string()},
                                                    {"path", (repo() / "feature.txt").string()},
                                                    {"branch", "feature/x"}}));
  EXPECT_EQ(there.at("text"), "new\n");
  EXPECT_EQ(there.at("branch"), "feature/x");
  EXPECT_EQ(text_of(there.at("path")), (git_.feature_tree / "feature.txt").string());

  // A name that starts with a hyphen gets the same plain answer as a branch that does not exist.
  EXPECT_EQ(error_of("peek.switch", json::object({{"root", repo().string()}, {"branch", "-x"}})),
            repo().string() + " has no branch -x");
  EXPECT_EQ(error_of("peek.switch", json::object({{"root", repo().string()}, {"branch", "nope"}})),
            repo().string() + " has no branch nope");
  // A request without a root is wrong in its form, which the code tells and not only the message.
  EXPECT_EQ(server_->error("peek.branches", json::object{}).at("code"), "invalid_params");
}

TEST_F(Peek, BranchLinksFindTheLongestBranchAndOpenTheFile) {
  // The book is the folder docs inside the repository, so its branch links are looked up in the
  // repository around it.
  write_text(repo() / "docs/index.md", "# Docs\n");
  auto opened = server_->call("document.open", json::object({{"path", (repo() / "docs").string()}, {"session", "work"}}));
  std::string document(opened.at("id").as_string());

  // Slashes occur in branch names and in paths alike. Here feature/x is a branch, so it takes two
  // parts of the link and docs/a.md is left as the path. Without `open` the answer has no file.
  auto link = server_->call("peek.link", json::object({{"document", json::value(document)},
                                                 {"link", "branch:feature/x/docs/a.md"}}));
  EXPECT_EQ(link.at("branch"), "feature/x");
  EXPECT_EQ(link.at("path"), "docs/a.md");
  EXPECT_EQ(text_of(link.at("repo")), repo().string());
  EXPECT_FALSE(link.as_object().contains("file"));

  // With `open` the same kind of link also brings the file's text from the branch.
  auto open = server_->call("peek.link", json::object({{"document", json::value(document)},
                                                 {"link", "branch:feature/x/feature.txt"}, {"open", true}}));
  EXPECT_EQ(open.at("file").at("text"), "new\n");

  // No branch fits any beginning of this link. That is an answer and not an error: the repository
  // with an empty path and no `branch` key.
  auto none = server_->call("peek.link", json::object({{"document", json::value(document)}, {"link", "branch:nope/a.md"}}));
  EXPECT_EQ(json::to_compact(none), R"({"repo":")" + repo().string() + R"(","path":""})");

  // A repository name may not climb out of the book's parent folder.
  for (const std::string bad : {"branch:..@main/README.md", "branch:.@main/README.md"}) {
    // `open` is set, so a name that got through would bring a file's text and not the expected
    // error.
    EXPECT_EQ(error_of("peek.link", json::object({{"document", json::value(document)}, {"link", json::value(bad)},
                                            {"open", true}})),
              "the link to `" + bad + "` finds no git repository");
  }
  // d9 was never opened. The second link names a branch and a file but lacks the `branch:` in
  // front.
  EXPECT_EQ(error_of("peek.link", json::object({{"document", "d9"}, {"link", "branch:main"}})), "unknown document `d9`");
  EXPECT_EQ(error_of("peek.link", json::object({{"document", json::value(document)}, {"link", "main/a.md"}})),
            "main/a.md is no branch link");
}

// No config.toml is written here, so the editors are off. Asking which editor would be used then
// answers null, while opening one is an error with a code of its own.
TEST_F(Peek, EditorsOffAnswerPlainly) {
  EXPECT_TRUE(server_->call("editor.info", json::object({{"kind", "rust"}})).is_null());
  auto error = server_->error("editor.open", json::object({{"root", repo().string()}, {"path", "x"}}));
  EXPECT_EQ(error.at("code"), "editors_off");
  EXPECT_EQ(error.at("message"), "the editors are off; set them up under Settings › Editors");
}

// With the editors on, VS Code found as a stand-in `code` on PATH that records its
// arguments.
class Editor : public Peek {
 protected:
  std::map<std::string, std::string> extra_env() override {
    const stdfs::path bin = git_.dir / "bin";
    // Writes each argument on a line of its own, so the test sees where one ends and the next
    // begins.
    write_text(bin / "code", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (git_.dir / "code.args").string() + "\"\n");
    stdfs::permissions(bin / "code", stdfs::perms::owner_all);
    const stdfs::path home = git_.dir / "conversation-home";
    return {{"PATH", bin.string() + ":/usr/bin:/bin"}};
  }
  // Written after the server has started: it takes up the settings without a restart, as the calls
  // that follow go to the same process.
  void enable_editors() {
    write_text(server_->home() / "config.toml", "[editors]\nenabled = true\ndefault = \"VS Code\"\n");
  }
};

TEST_F(Editor, OpenStartsTheEditorAtTheLine) {
  enable_editors();
  auto info = server_->call("editor.info", json::object({{"kind", "other"}}));
  EXPECT_EQ(info.at("name"), "VS Code");
  auto used = server_->call("editor.open", json::object({{"root", repo().string()},
                                                   {"path", (repo() / "src/app.rs").string()}, {"line", 2}}));
  EXPECT_EQ(used.at("name"), "VS Code");
  // Three arguments: the project's root, `-g`, and the file with `:2` behind it for the line asked
  // for.
  EXPECT_EQ(read_text(git_.dir / "code.args"), repo().string() + "\n-g\n" + (repo() / "src/app.rs").string() + ":2\n");
  // Outside every known project nothing starts.
  stdfs::remove(git_.dir / "code.args");
  EXPECT_EQ(error_of("editor.open", json::object({{"root", git_.outside.string()},
                                            {"path", (git_.outside / "secret.txt").string()}})),
            git_.outside.string() + " is no project a message or a review points into");
  // The record of the first start was removed above, so a file here could only come from a second
  // start.
  EXPECT_FALSE(stdfs::exists(git_.dir / "code.args"));
}

// Editors as Linux has them: commands on PATH, no application bundles. Each stand-in
// records its arguments; the table names which programs are installed.
class LinuxEditor : public Peek, public ::testing::WithParamInterface<int> {
 protected:
  std::map<std::string, std::string> extra_env() override {
    const stdfs::path bin = git_.dir / "bin";
    for (const char* program : {"code", "idea"}) {
      // Parameter 0 installs both programs, parameter 1 only idea.
      if (std::string(program) == "code" && GetParam() != 0) continue;
      // The arguments go to a temporary name first and are then moved. A rename within one folder
      // happens in one step, so recorded(), which waits for the file to appear, does not read it
      // half written.
      write_text(bin / program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (git_.dir / "args").string() + ".tmp\"\n" +
                                    "mv \"" + (git_.dir / "args").string() + ".tmp\" \"" + (git_.dir / "args").string() +
                                    "\"\n");
      stdfs::permissions(bin / program, stdfs::perms::owner_all);
    }
    // Linux desktops look for installed applications in the XDG data folders. Pointing them into
    // the test's directory keeps the machine's own editors out of the choice.
    return {{"PATH", bin.string() + ":/usr/bin:/bin"},
            {"XDG_DATA_HOME", (git_.dir / "data").string()},
            {"XDG_DATA_DIRS", (git_.dir / "share").string()}};
  }
  // The server may answer before the started program has run, so this waits for its file. If none
  // appears, the text stays empty and the caller's comparison fails, with no attempt to read a
  // missing file.
  std::string recorded() {
    std::string text;
    eventually([&] { return stdfs::exists(git_.dir / "args"); });
    if (stdfs::exists(git_.dir / "args")) text = read_text(git_.dir / "args");
    return text;
  }
};

TEST_P(LinuxEditor, OpenStartsTheEditorOnPathAtTheLine) {
  // No default editor is named here, unlike in enable_editors, so the server has to choose among
  // the programs it finds.
  write_text(server_->home() / "config.toml", "[editors]\nenabled = true\n");
  const std::string file = (repo() / "src/app.rs").string();
  auto used = server_->call("editor.open", json::object({{"root", repo().string()}, {"path", file}, {"line", 2}}));
  if (GetParam() == 0) {
    // `code` and `idea` both there: VS Code comes first, with its own `-g FILE:LINE`.
    EXPECT_EQ(used.at("name"), "VS Code");
    EXPECT_EQ(text_of(used.at("app")), (git_.dir / "bin/code").string());
    EXPECT_EQ(recorded(), repo().string() + "\n-g\n" + file + ":2\n");
  } else {
    // Only `idea`: IntelliJ IDEA in place of VS Code, with `--line N FILE`.
    EXPECT_EQ(used.at("name"), "IntelliJ IDEA");
    // The answer tells which editor was passed over, so that the replacement does not go
    // unnoticed.
    EXPECT_EQ(used.at("instead_of"), "VS Code");
    EXPECT_EQ(recorded(), repo().string() + "\n--line\n2\n" + file + "\n");
  }
}

// Runs the test twice, since extra_env and the expectations both go by the parameter: 0 for both
// programs, 1 for idea alone.
INSTANTIATE_TEST_SUITE_P(CodeOrIdea, LinuxEditor, ::testing::Values(0, 1));

}  // namespace
}  // namespace zenip::testing
