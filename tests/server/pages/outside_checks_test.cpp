// Page and folder methods through a real `zenip server run`, with the inputs that checks
// from outside found wrong: text a template dropped, names the file system cannot
// hold, folders that reorder when one is moved onto itself, filing by a property named
// in another case, and book folders that are links to folders outside the book.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/json.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::LineClient;
using zenip::testing::read_text;
using zenip::testing::ServerProcess;
using zenip::testing::TempDir;
using zenip::testing::write_text;

class OutsideChecks : public ::testing::Test {
 protected:
  void start() {
    stdfs::create_directories(dir_ / "zenip");
    stdfs::create_directories(book());
    server_ = std::make_unique<ServerProcess>(
        dir_ / "zenip", std::map<std::string, std::string>{{"HOME", (dir_ / "home").string()},
                                                            {"XDG_DATA_HOME", ""},
                                                            {"ZENIP_NO_BROWSER", "1"}});
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
    client_ = std::make_unique<LineClient>(LineClient::to(dir_ / "zenip"));
    const auto opened = client_->call("document.open", json::object{{"path", book().string()}});
    document_ = std::string(opened.at_pointer("/result/id").as_string());
  }
  stdfs::path book() const { return dir_ / "book"; }
  json::value result(std::string_view method, json::object params) {
    params["document"] = document_;
    const auto reply = client_->call(method, params);
    EXPECT_TRUE(reply.as_object().contains("result")) << method << " " << json::to_compact(reply);
    return reply.as_object().contains("result") ? reply.at("result") : json::value();
  }
  std::string error(std::string_view method, json::object params) {
    params["document"] = document_;
    const auto reply = client_->call(method, params);
    if (!reply.as_object().contains("error")) return "(no error) " + json::to_compact(reply);
    return std::string(reply.at_pointer("/error/message").as_string());
  }
  // Every file below the folder with its text, to show that nothing changed.
  static std::map<std::string, std::string> files_below(const stdfs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).string()] = read_text(entry.path());
    }
    return files;
  }

  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<LineClient> client_;
  std::string document_;
};

TEST_F(OutsideChecks, TemplateKeepsWhatThePageHeld) {
  struct Case {
    std::string page;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"---\ntitle: From FM\n---\nJust text.\n", "From FM"},  // front matter title, no heading
      {"Just text.\n", "P1"},                               // no heading, no front matter
      {"# Headed\n\nJust text.\n", "Headed"},                  // a heading
  };
  write_text(book() / "templates" / "agenda.md", "## Agenda\n\n- item {{title}}\n");
  for (std::size_t n = 0; n < cases.size(); ++n) write_text(book() / fmt::format("p{}.md", n), cases[n].page);
  start();
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(cases[n].page);
    const std::string key = fmt::format("p{}", n);
    result("page.template", {{"page", key}, {"template", "agenda"}});
    const std::string text = read_text(book() / (key + ".md"));
    const auto heading = text.find("# " + cases[n].title + "\n");
    const auto kept = text.find("Just text.");
    const auto agenda = text.find("## Agenda");
    EXPECT_NE(heading, std::string::npos) << text;
    EXPECT_NE(kept, std::string::npos) << text;
    EXPECT_LT(heading, kept) << text;
    EXPECT_LT(kept, agenda) << text;
    EXPECT_NE(text.find("- item " + cases[n].title), std::string::npos) << text;
  }
}

// A NUL ends a name at the system's calls ("x\0y" would become the file "x"); such names,
// and others the file system cannot hold, are refused before anything moves.
TEST_F(OutsideChecks, NamesTheFileSystemCannotHoldAreRefused) {
  write_text(book() / "plan.md", "# Plan\n");
  write_text(book() / "docs" / "intro.md", "# Intro\n");
  write_text(book() / "templates" / "meeting.md", "## Agenda\n");
  start();
  const auto before = files_below(book());
  const std::string nul_name("x\0y", 3);
  const std::string index_nul("index\0", 6);
  const std::string long_name(300, 'a');
  for (const std::string& name : {nul_name, index_nul, long_name}) {
    SCOPED_TRACE(name.size());
    EXPECT_EQ(error("page.rename_file", {{"page", "plan"}, {"name", name}}), "`" + name + "` is no file name");
    EXPECT_EQ(error("folder.rename_dir", {{"folder", "docs"}, {"name", name}}), "`" + name + "` is no folder name");
  }
  const std::string template_nul("meeting\0../../x", 15);
  EXPECT_EQ(error("page.template", {{"page", "plan"}, {"template", template_nul}}),
            "the book has no template `" + template_nul + "`");
  EXPECT_EQ(files_below(book()), before);
  EXPECT_EQ(result("page.rename_file", {{"page", "plan"}, {"name", "x y"}}).at("page"), "x y");
}

// A folder moved onto itself changes nothing, and a move of one folder never
// reorders another: the items stand as the page list shows them.
TEST_F(OutsideChecks, SectionMoveKeepsThePageListOrder) {
  const std::string toml = "[[sections]]\nid = \"beta\"\norder = 1\n\n[[sections]]\nid = \"alpha\"\norder = 4\n";
  write_text(book() / "zenip.toml", toml);
  write_text(book() / "p1.md", "---\norder: 2\n---\n# P1\n");
  write_text(book() / "p2.md", "---\norder: 3\n---\n# P2\n");
  write_text(book() / "beta" / "b.md", "# B\n");
  write_text(book() / "alpha" / "a.md", "# A\n");
  start();
  const auto before = files_below(book());
  result("section.move", {{"section", "alpha"}, {"before_section", "alpha"}});
  result("section.move", {{"section", "beta"}, {"before", "p1"}});
  EXPECT_EQ(files_below(book()), before);

  result("section.move", {{"section", "beta"}, {"before_section", "alpha"}});
  EXPECT_EQ(read_text(book() / "p1.md"), "---\norder: 1\n---\n# P1\n");
  EXPECT_EQ(read_text(book() / "p2.md"), "---\norder: 2\n---\n# P2\n");
  EXPECT_EQ(read_text(book() / "zenip.toml"),
            "[[sections]]\nid = \"beta\"\norder = 3\n\n[[sections]]\nid = \"alpha\"\norder = 4\n");
}

// Filing by a property matches its name in any case, and a value the rules do not map
// takes a page out of the filed folder again.
TEST_F(OutsideChecks, FilingMatchesThePropertyInAnyCase) {
  write_text(book() / "zenip.toml", "[[properties]]\nname = \"Status\"\nfile_into = { Done = \"done\" }\n");
  write_text(book() / "task.md", "---\nstatus: Open\n---\n# Task\n");
  write_text(book() / "done" / "task2.md", "---\nStatus: Done\n---\n# Task 2\n");
  start();
  const auto moved = result("page.move", {{"page", "task"}, {"folder", "done"}});
  EXPECT_EQ(moved.at("page"), "done/task");
  EXPECT_EQ(moved.at("filed"), "Status: Done");
  EXPECT_FALSE(stdfs::exists(book() / "task.md"));
  EXPECT_EQ(read_text(book() / "done" / "task.md"), "---\nstatus: Done\n---\n# Task\n");

  const auto back = result("page.property", {{"page", "done/task2"}, {"name", "Status"}, {"value", "Open"}});
  EXPECT_EQ(back.at("page"), "task2") << json::to_compact(back);
  EXPECT_FALSE(stdfs::exists(book() / "done" / "task2.md"));
  EXPECT_EQ(read_text(book() / "task2.md"), "---\nStatus: Open\n---\n# Task 2\n");
}

// A folder of the book that is a link shows its pages, but nothing is written through
// it: page and folder writes whose target resolves outside the book are refused.
TEST_F(OutsideChecks, WritesThroughAFolderLinkAreRefused) {
  write_text(dir_ / "outside" / "dir" / "other.md", "# Other\n");
  write_text(book() / "third.md", "# Third\n");
  write_text(book() / "notes" / "n.md", "# N\n");
  stdfs::create_directories(book());
  stdfs::create_symlink(dir_ / "outside" / "dir", book() / "linkdir");
  start();
  const auto outside = files_below(dir_ / "outside");
  const auto inside = files_below(book());
  const std::string linked = (book() / "linkdir").string();
  EXPECT_EQ(error("page.move", {{"page", "third"}, {"folder", "linkdir"}}),
            (book() / "linkdir" / "third.md").string() + " lies outside the book");
  EXPECT_EQ(error("page.create", {{"folder", "linkdir"}}), linked + " lies outside the book");
  EXPECT_EQ(error("folder.move", {{"folder", "notes"}, {"into", "linkdir"}}),
            (book() / "linkdir" / "notes").string() + " lies outside the book");
  EXPECT_EQ(error("page.move", {{"page", "linkdir/other"}, {"folder", ""}}),
            (book() / "linkdir" / "other.md").string() + " lies outside the book");
  EXPECT_EQ(files_below(dir_ / "outside"), outside);
  EXPECT_EQ(files_below(book()), inside);
}

}  // namespace
}  // namespace zenip::server::pages
