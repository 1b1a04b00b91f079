// The `zenip page` arm's pure parts: the method and parameter object of each command
// (keys in order, options not given as null), and what `page list` and `page show`
// make of the server's answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "agent/identity.hpp"
#include "cli/arms.hpp"
#include "core/record.hpp"
#include "core/error.hpp"
#include "support/scoped.hpp"
#include "support/call_texts.hpp"

namespace zenip::cli {
namespace {

namespace stdfs = std::filesystem;

// The working folder changed for one scope.
struct WorkingFolder {
  // The old folder has to be read in the initializer, before the body changes it. The working
  // folder belongs to the whole process, so two of these must end in the reverse of the order they
  // began.
  explicit WorkingFolder(const stdfs::path& path) : old(stdfs::current_path()) { stdfs::current_path(path); }
  ~WorkingFolder() { stdfs::current_path(old); }
  stdfs::path old;
};

using zenip::testing::compact;

// The object as one line of text, which makes the order of its keys part of each comparison.
std::string params_of(const PageCommand& command) { return compact(arms::page_params(command)); }

// Turns the expected `Error` into its message; "(no error)" stands for a step that did not throw.
std::string error_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

class PageArm : public ::testing::Test {};

TEST_F(PageArm, EachCommandSendsItsMethodWithItsKeysInOrder) {
  struct Case {
    PageCommand command;
    std::string method;
    std::string params;
  };
  // `page show` asks for layers once a block is named, even without html. For `page set` no value
  // gives "", two values give a list, and one value gives a list when the list flag is set; the
  // current flag sends null and drops the value "x". A folder loses its outer slashes: "/guides/"
  // becomes "guides" and "/" becomes "", which differs from null, the sign that no folder was
  // given.
  const std::vector<Case> cases = {
      {page::List{"d1"}, "document.get", R"({"target":"d1"})"},
      {page::Show{"d1", std::nullopt, std::nullopt, false}, "page.get",
       R"({"document":"d1","page":null,"layers":false})"},
      {page::Show{"d1", "intro", "intro/3", false}, "page.get", R"({"document":"d1","page":"intro","layers":true})"},
      {page::Set{"d1", "intro", "Status", {}, false, false}, "page.property",
       R"({"document":"d1","page":"intro","name":"Status","value":"","current":false,"caller":{}})"},
      {page::Set{"d1", "intro", "Tags", {"a"}, true, false}, "page.property",
       R"({"document":"d1","page":"intro","name":"Tags","value":["a"],"current":false,"caller":{}})"},
      {page::Set{"d1", "intro", "Tags", {"a", "b"}, false, false}, "page.property",
       R"({"document":"d1","page":"intro","name":"Tags","value":["a","b"],"current":false,"caller":{}})"},
      {page::Set{"d1", "intro", "Owner", {"x"}, false, true}, "page.property",
       R"({"document":"d1","page":"intro","name":"Owner","value":null,"current":true,"caller":{}})"},
      {page::Unset{"d1", "intro", "Owner"}, "page.property",
       R"({"document":"d1","page":"intro","name":"Owner","value":null,"caller":{}})"},
      {page::Link{"d1", "/w/AGENTS.md", std::nullopt, "intro"}, "page.link",
       R"({"document":"d1","path":"/w/AGENTS.md","title":null,"parent":"intro"})"},
      {page::Move{"d1", "intro", "/", std::nullopt, std::nullopt}, "page.move",
       R"({"document":"d1","page":"intro","parent":null,"before":null,"folder":""})"},
      {page::Move{"d1", "intro", "/guides/", std::nullopt, "setup"}, "page.move",
       R"({"document":"d1","page":"intro","parent":null,"before":"setup","folder":"guides"})"},
      {page::Move{"d1", "intro", std::nullopt, "plan", std::nullopt}, "page.move",
       R"({"document":"d1","page":"intro","parent":"plan","before":null,"folder":null})"},
  };
  // `caller` is the agent that runs the command: its pane and session.
  const std::string caller = compact(record::to_value(::zenip::agent::caller_identity()));
  for (const auto& c : cases) {
    EXPECT_EQ(arms::page_method(c.command), c.method) << c.params;
    std::string params = c.params;
    // The rows hold an empty object as a placeholder. `"caller":` is nine characters long, so the
    // replacement starts at the braces and covers exactly those two.
    if (auto at = params.find("\"caller\":{}"); at != std::string::npos) params.replace(at + 9, 2, caller);
    EXPECT_EQ(params_of(c.command), params);
  }
}

// `unlink` takes a file or a page in the same argument and decides by looking at the disk; `link`
// takes a path in any case.
TEST_F(PageArm, LinkAndUnlinkMakePathsAbsoluteOnlyForFilesThatAreThere) {
  zenip::testing::TempDir dir;
  zenip::testing::write_text(dir.path() / "AGENTS.md", "# Agents\n");
  stdfs::create_directories(dir.path() / "folder");
  // Declared after the temporary folder, so it is destroyed first: the process has left the folder
  // by the time it is deleted.
  WorkingFolder cwd(dir.path());
  const std::string agents = (dir.path() / "AGENTS.md").string();
  EXPECT_EQ(params_of(page::Unlink{"d1", "AGENTS.md"}), R"({"document":"d1","path":")" + agents + R"("})");
  // No such file, so the word goes out unchanged under `page` instead of `path`.
  EXPECT_EQ(params_of(page::Unlink{"d1", "CHANGES.md"}), R"({"document":"d1","page":"CHANGES.md"})");
  EXPECT_EQ(params_of(page::Unlink{"d1", "folder"}), R"({"document":"d1","page":"folder"})")
      << "a folder is no file";
  EXPECT_EQ(params_of(page::Link{"d1", "new.md", std::nullopt, std::nullopt}),
            R"({"document":"d1","path":")" + (dir.path() / "new.md").string() +
                R"(","title":null,"parent":null})")
      << "link makes the path absolute whether or not the file is there";
}

// The list keeps the document's id and five parts of the book; the path and the archived pages are
// left out.
TEST_F(PageArm, PageListIsBuiltFromTheDocumentAnswer) {
  const auto answer = json::parse(
      R"({"id":"d1","path":"/b","book":{"title":"T","home":"intro","sections":[{"id":"spec"}],"pages":[{"id":"intro"}],"archived":[]}})");
  EXPECT_EQ(compact(arms::page_list_of(answer, "book")),
            R"({"document":"d1","title":"T","home":"intro","sections":[{"id":"spec"}],"pages":[{"id":"intro"}]})");
  // Parts the answer does not have become null rather than vanish, so readers of the output can
  // rely on the keys.
  EXPECT_EQ(compact(arms::page_list_of(json::parse(R"({"book":{"pages":[]}})"), "book")),
            R"({"document":null,"title":null,"home":null,"sections":null,"pages":[]})");
  // An answer without a book is refused. The message names the document as the user typed it, not
  // by the id "d2" from the answer.
  EXPECT_EQ(error_of([] { arms::page_list_of(json::parse(R"({"id":"d2","diagram":{}})"), "flow.mmd"); }),
            "flow.mmd is a diagram, not a book of pages");
}

TEST_F(PageArm, PageShowThinsTheAnswerUnlessHtmlAndPicksOneBlock) {
  const auto answer = json::parse(
      R"({"page":"intro","source":"# Intro","blocks":[{"key":"intro/1","html":"<h1>","plugin":{"name":"p","html":"h","data":1}},{"key":"intro/3","html":"<p>"}],"diagrams":[{"id":"a","source":"s","render":"r","kind":"k"}]})");
  const page::Show plain{"d1", "intro", std::nullopt, false};
  // What goes is the bulk: the page source, the html of the blocks, the html and data of their
  // plugins, and the source and render of the diagrams. Keys, names and kinds stay, so the reader
  // still sees what the page holds.
  EXPECT_EQ(compact(arms::page_view_of(answer, plain)),
            R"({"page":"intro","blocks":[{"key":"intro/1","plugin":{"name":"p"}},{"key":"intro/3"}],"diagrams":[{"id":"a","kind":"k"}]})");
  const page::Show html{"d1", "intro", std::nullopt, true};
  // With html asked for, the answer passes through whole, the page source included.
  EXPECT_EQ(compact(arms::page_view_of(answer, html)), compact(answer));
  const page::Show block{"d1", "intro", "intro/3", false};
  // One block is returned on its own, without the page around it, and it is thinned in the same
  // way.
  EXPECT_EQ(compact(arms::page_view_of(answer, block)), R"({"key":"intro/3"})");
  const page::Show nope{"d1", "intro", "nope", false};
  EXPECT_EQ(error_of([&] { arms::page_view_of(answer, nope); }), "the page has no block `nope`");
  // A missing file is reported before anything is thinned. The message has both the resolved path
  // and the link as the page spells it.
  EXPECT_EQ(error_of([&] {
              arms::page_view_of(json::parse(R"({"missing":true,"file":"/w/a.md","linked":"../a.md"})"), plain);
            }),
            "the file /w/a.md the page shows is missing, `file: ../a.md`");
}

}  // namespace
}  // namespace zenip::cli
