// The page methods through a real `zenip server run` on a temporary home: the local
// socket and POST /api/rpc, files in a temporary book, the Trash in the temporary HOME,
// archive stamps on the fixed clock ZENIP_NOW in UTC.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/json.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::LineClient;
using zenip::testing::read_text;
using zenip::testing::ServerProcess;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// Each test gets a server process of its own, one client connection and the book already open. The
// helpers result and error add the document's id to the parameters, so a test names only what the
// method is about.
class PageMethods : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(dir_ / "zenip");
    // The one page the book has before it is opened. The tests use it as a link target, as a
    // favourite and as a page that is not in the archive.
    write_text(book() / "readme.md", "# Read me\n\nText.\n");
    server_ = std::make_unique<ServerProcess>(
        dir_ / "zenip", std::map<std::string, std::string>{{"HOME", (dir_ / "home").string()},
                                                            {"XDG_DATA_HOME", ""},
                                                            {"TZ", "UTC"},
                                                            {"ZENIP_NO_BROWSER", "1"},
                                                            {"ZENIP_NOW", "2026-06-17T10:00:00Z"}});
    // A fatal failure in SetUp ends it here and keeps the test body from running, so nothing below
    // works with a client that was never made. The log tells why the server did not come up.
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
    client_ = std::make_unique<LineClient>(LineClient::to(dir_ / "zenip"));
    // Called on the client itself, since result() would add a document id and this call is the one
    // that yields it.
    const auto opened = client_->call("document.open", json::object{{"path", book().string()}});
    document_ = std::string(opened.at_pointer("/result/id").as_string());
  }
  stdfs::path book() const { return dir_ / "book"; }
  // Sets `document` in its own copy of the parameters. A reply without a result is recorded as a
  // failure with its whole text, and a null value comes back in its place.
  json::value result(std::string_view method, json::object params) {
    params["document"] = document_;
    const auto reply = client_->call(method, params);
    EXPECT_TRUE(reply.as_object().contains("result")) << json::to_compact(reply);
    return reply.as_object().contains("result") ? reply.at("result") : json::value();
  }
  // A call with a token goes out without the document id, so the token alone has to lead to the
  // record. A reply that succeeded comes back as "(no error)" and its text, which fails the
  // caller's comparison and shows what was answered.
  std::string error(std::string_view method, json::object params) {
    if (!params.contains("token")) params["document"] = document_;
    const auto reply = client_->call(method, params);
    if (!reply.as_object().contains("error")) return "(no error) " + json::to_compact(reply);
    return std::string(reply.at_pointer("/error/message").as_string());
  }

  // Sends only the token, as error() does for token calls, and gives the answer as compact text so
  // that one comparison covers the keys and their order. After a failure the text is empty.
  std::string result_of_undelete(const std::string& token) {
    const auto reply = client_->call("page.undelete", json::object{{"token", token}});
    EXPECT_TRUE(reply.as_object().contains("result")) << json::to_compact(reply);
    return reply.as_object().contains("result") ? json::to_compact(reply.at("result")) : std::string();
  }

  // Members go in reverse order: first the client, then the server it talks to, and last the
  // directory both work in.
  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<LineClient> client_;
  std::string document_;
};

// The steps build on each other: the pages, files and tokens left by one step are what the next
// one meets, so a step cannot be moved or dropped alone.
TEST_F(PageMethods, CreateUndoUndeleteArchiveRestoreDelete) {
  EXPECT_EQ(json::to_compact(result("page.create", {})),
            R"({"page":"untitled","title":"Untitled","links":0,"threads":0,"sub_pages":0})");
  // The plain name is taken by the page above, so the numbers start at 2: untitled, untitled-2,
  // untitled-3.
  EXPECT_EQ(result("page.create", {}).at("page"), "untitled-2");
  EXPECT_EQ(result("page.create", {}).at("page"), "untitled-3");

  // Undoing a create does not erase the file. It goes to the Trash with its info file beside it,
  // and the answer carries a token that brings it back.
  const auto undone = result("page.create_undo", {{"page", "untitled-3"}});
  EXPECT_EQ(undone.at("deleted"), true);
  const std::string token(undone.at("undo").as_string());
  const auto trash = dir_ / "home" / ".local" / "share" / "Trash";
  EXPECT_TRUE(stdfs::exists(trash / "files" / "untitled-3.md"));
  EXPECT_TRUE(stdfs::exists(trash / "info" / "untitled-3.md.trashinfo"));
  // The answer names no page here, so the file in the book is what proves the return.
  EXPECT_EQ(result_of_undelete(token), R"({"page":"","title":"","links":0,"threads":0,"sub_pages":0})");
  EXPECT_TRUE(stdfs::exists(book() / "untitled-3.md"));
  // The token was used up by the undelete above; a second use finds no record.
  EXPECT_EQ(error("page.undelete", {{"token", token}}), "that delete can no longer be undone");

  // The new heading is written straight to disk, past the server. The refusal below therefore
  // shows that create_undo looks at the file as it is now, and keeps a page that has been given a
  // title since.
  write_text(book() / "untitled.md", "# Plan\n");
  EXPECT_EQ(error("page.create_undo", {{"page", "untitled"}}), "the page has a title of its own now");
  // A template is given by name, not by path: `../notes` gets the answer that the book has no such
  // template.
  EXPECT_EQ(error("page.template", {{"page", "untitled"}, {"template", "../notes"}}),
            "the book has no template `../notes`");

  write_text(book() / "setup.md", "# Setup\n\nText.\n");
  write_text(book() / "other.md", "# Other\n\nText.\n");
  // The clock starts at ZENIP_NOW and runs on, so a slow machine may be a second or more
  // past it: the stamps are taken from the answers. Two archives in one second share the
  // stamp, the second's folder taking "-2"; a second later the folder is a new one.
  const std::string setup(result("page.archive", {{"page", "setup"}}).at("page").as_string());
  // Only the date and the hour are compared, because the clock runs on from 10:00:00. This is an
  // ASSERT as the cut below counts on both the prefix and the ending being there.
  ASSERT_TRUE(setup.starts_with("archive/2026-06-17-10") && setup.ends_with("/setup")) << setup;
  // `archive/` is 8 characters and `/setup` is 6, so what is left between them is the name of the
  // stamp folder.
  const std::string stamp = setup.substr(8, setup.size() - 8 - 6);
  const std::string other(result("page.archive", {{"page", "other"}}).at("page").as_string());
  // The cut of 17 characters leaves out a "-2" behind the stamp. A folder of the same second thus
  // compares equal, not greater, and only the first alternative can accept it; a later second
  // passes by the second one, as the stamps sort as text in order of time.
  EXPECT_TRUE(other == "archive/" + stamp + "-2/other" ||
              (other.starts_with("archive/2026-06-17-10") && other.ends_with("/other") && other.substr(8, 17) > stamp))
      << other;
  // The old place is taken again before the restore, so the archived page has to come back beside
  // it as setup-2 instead of replacing the new text.
  write_text(book() / "setup.md", "# New setup\n\nText.\n");
  EXPECT_EQ(result("page.restore", {{"page", setup}}).at("page"), "setup-2");
  // page.delete works on archived pages: readme is in the book, but not in the archive, and is
  // refused.
  EXPECT_EQ(error("page.delete", {{"page", "readme"}}), "the archive has no page `readme`");
  const auto deleted = result("page.delete", {{"page", other}});
  // setup was restored and other is now deleted, so the archive holds no page any more and its
  // folder goes as well.
  EXPECT_FALSE(stdfs::exists(book() / "archive"));
  // The folders removed a moment ago have to be made again: the page returns to its place in the
  // archive, stamp folder included, not to the top of the book.
  result_of_undelete(std::string(deleted.at("undo").as_string()));
  EXPECT_TRUE(stdfs::exists(book() / (other + ".md")));
}

// A page restored beside its taken place under a new name keeps its sub pages: their
// `parent` and the links among the restored pages that named the old name lead to the
// new one, the links to a page that came back to its own place stay, and the page that
// took the place gains nothing.
TEST_F(PageMethods, APageRestoredUnderANewNameKeepsItsSubPages) {
  write_text(book() / "guides" / "setup.md", "# Setup\n\nSee [the step](sub.md).\n");
  // `parent` and the links are relative to the page's own folder. The body has one link that must
  // follow the new name, with its `#start` kept, and one to a page outside the archive that must
  // stay as it is.
  write_text(book() / "guides" / "sub.md",
             "---\nparent: setup.md\n---\n# Sub\n\nBack to [setup](setup.md#start) and [read me](../readme.md).\n");
  // The sub page goes along with its parent, which leaves both names in guides free.
  const auto archived = result("page.archive", {{"page", "guides/setup"}});
  EXPECT_EQ(archived.at("sub_pages"), 1);
  // Only setup.md is written again, so the two pages meet different cases on their return: the
  // parent has to take a new name, while sub.md gets its own place back.
  write_text(book() / "guides" / "setup.md", "# New setup\n\nText.\n");

  const auto restored = result("page.restore", {{"page", archived.at("page")}});
  EXPECT_EQ(restored.at("page"), "guides/setup-2");
  EXPECT_EQ(restored.at("sub_pages"), 1);
  // The files are compared whole, so a change to any other byte would show too.
  EXPECT_EQ(read_text(book() / "guides" / "sub.md"),
            "---\nparent: setup-2.md\n---\n# Sub\n\nBack to [setup](setup-2.md#start) and [read me](../readme.md).\n");
  EXPECT_EQ(read_text(book() / "guides" / "setup-2.md"), "# Setup\n\nSee [the step](sub.md).\n");
  EXPECT_EQ(read_text(book() / "guides" / "setup.md"), "# New setup\n\nText.\n");
  EXPECT_EQ(result("page.facts", {{"page", "guides/setup-2"}}).at("sub_pages"), 1);
  EXPECT_EQ(result("page.facts", {{"page", "guides/setup"}}).at("sub_pages"), 0);

  // Archiving the renamed page once more shows that the rewritten `parent` is what the server goes
  // by: sub.md is found under setup-2 and leaves the folder with it.
  const auto again = result("page.archive", {{"page", "guides/setup-2"}});
  EXPECT_EQ(again.at("sub_pages"), 1);
  EXPECT_FALSE(stdfs::exists(book() / "guides" / "sub.md"));
}

// Taking a sub page back answers the parent and the links taken out, and no undo of its
// own: the sub page is in the Trash.
TEST_F(PageMethods, SubPageUndoAnswersTheParentWithoutAnUndo) {
  write_text(book() / "plan.md", "# Plan\n\nThe steps.\n");
  // The answer carries the link to the new page. The test puts it into the parent's text itself,
  // as an editor would, so that the undo has a link to take out.
  const auto made = result("page.subpage", {{"parent", "plan"}, {"title", "Steps"}});
  ASSERT_EQ(made.at("page"), "steps") << made;
  write_text(book() / "plan.md", "# Plan\n\nThe [steps](" + std::string(made.at("link").as_string()) + ").\n");
  // `links` is 1 for the one link taken out. Its words stay and only the markup around them goes,
  // which gives plan.md its first text back. As the whole answer is compared, an `undo` key in it
  // would fail here.
  EXPECT_EQ(json::to_compact(result("page.subpage_undo", {{"parent", "plan"}, {"page", "steps"}})),
            R"({"page":"plan","title":"Plan","links":1,"threads":0,"sub_pages":0})");
  EXPECT_EQ(read_text(book() / "plan.md"), "# Plan\n\nThe steps.\n");
  EXPECT_FALSE(stdfs::exists(book() / "steps.md"));
  EXPECT_TRUE(stdfs::exists(dir_ / "home" / ".local" / "share" / "Trash" / "files" / "steps.md"));
}

// The page is moved twice, into a folder over the socket and back to the top by a command. Each
// time the link in intro.md has to follow.
TEST_F(PageMethods, MoveOverTheSocketAndTheCommandLine) {
  write_text(book() / "intro.md", "# Intro\n\nSee [Plan](notes/plan.md).\n");
  write_text(book() / "notes" / "plan.md", "# Plan\n");
  // This page makes `done` a folder of the book that a page can be moved to. No page lies in
  // `nope`, so that target is refused.
  write_text(book() / "done" / "old.md", "# Old\n");
  write_text(book() / "top.md", "# Top\n");
  const auto moved = result("page.move", json::object{{"page", "notes/plan"}, {"folder", "done"}});
  EXPECT_EQ(moved.at("page"), "done/plan");
  // Counts the link in intro.md, rewritten from notes/plan.md to done/plan.md.
  EXPECT_EQ(moved.at("links"), 1);
  EXPECT_EQ(read_text(book() / "intro.md"), "# Intro\n\nSee [Plan](done/plan.md).\n");
  EXPECT_EQ(error("page.move", json::object{{"page", "done/plan"}, {"folder", "nope"}}),
            "the book has no folder `nope`");

  // A second process on the same home, given a command's arguments. The target `/` means the top
  // of the book, so done/plan becomes plan.
  ServerProcess command(dir_ / "zenip", {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}},
                        {"page", "move", book().string(), "done/plan", "--to", "/"});
  ASSERT_EQ(command.wait_exit(), 0) << command.log();
  // The log holds what the command printed. It is indented JSON with a blank after the colon,
  // unlike the compact texts compared elsewhere.
  EXPECT_NE(command.log().find("\"page\": \"plan\""), std::string::npos) << command.log();
  // Over the socket page.move answers with an undo token; the command leaves it out of what it
  // prints.
  EXPECT_EQ(command.log().find("undo"), std::string::npos) << command.log();
  EXPECT_NE(read_text(book() / "intro.md").find("See [Plan](plan.md)."), std::string::npos);
}

TEST_F(PageMethods, NamesFavouritesFoldersAndUndoOverTheSocket) {
  // Makes untitled, untitled-2 and untitled-3; the last gets a title next.
  for (int n = 0; n < 3; ++n) result("page.create", {});
  // The new title renames the file as well: "Release plan" becomes release-plan, in lower case and
  // with a hyphen for the blank.
  const auto named = result("page.title", {{"page", "untitled-3"}, {"title", "Release plan"}});
  EXPECT_EQ(named.at("page"), "release-plan");
  EXPECT_TRUE(stdfs::exists(book() / "release-plan.md"));
  // A title of blanks alone counts as none.
  EXPECT_EQ(error("page.title", {{"page", "untitled"}, {"title", "  "}}), "a page needs a title");

  write_text(book() / "draft.md", "# Draft\n");
  // The name may be given with its ending. Here both `.md` are dropped, so plan.md.md gives the
  // page plan and not plan.md.
  EXPECT_EQ(result("page.rename_file", {{"page", "draft"}, {"name", "plan.md.md"}}).at("page"), "plan");
  EXPECT_EQ(error("page.rename_file", {{"page", "plan"}, {"name", ".hidden"}}), "`.hidden` is no file name");

  for (const char* page : {"readme", "plan", "release-plan"})
    result("page.favorite", {{"page", page}, {"favorite", true}});
  // The order given names two of the three favourites. The one left out, plan, is not lost but
  // follows behind them.
  EXPECT_EQ(json::to_compact(result("favorites.order", {{"favorites", json::array{"release-plan", "readme"}}})),
            R"(["release-plan","readme","plan"])");

  // A page in a folder is enough to make `spec` a section that can be moved.
  write_text(book() / "spec" / "model.md", "# Model\n");
  EXPECT_EQ(result("section.move", {{"section", "spec"}, {"before", "readme"}}).at("page"), "spec");
  // The place is kept in the book's zenip.toml, not just in the running server: put before readme,
  // spec gets order 1.
  EXPECT_NE(read_text(book() / "zenip.toml").find("id = \"spec\"\norder = 1"), std::string::npos);

  const auto moved = result("page.move", {{"page", "plan"}, {"folder", "spec"}});
  EXPECT_EQ(moved.at("page"), "spec/plan");
  // The token of a page move is taken by folder.undo. The client is called directly, as the
  // request carries the token and no document id.
  const auto undone = client_->call("folder.undo", json::object{{"token", moved.at("undo")}});
  EXPECT_EQ(undone.at_pointer("/result/folder"), "") << json::to_compact(undone);
  EXPECT_TRUE(stdfs::exists(book() / "plan.md"));
  // The same token again: the undo above used it up, and the answer is an error rather than a
  // second move.
  const auto again = client_->call("folder.undo", json::object{{"token", moved.at("undo")}});
  EXPECT_EQ(again.at_pointer("/error/message"), "that step can no longer be undone");
}

TEST_F(PageMethods, ListAndShowOverTheCommandLine) {
  write_text(book() / "intro.md", "# Intro\n\nFirst words.\n");
  // Runs one command to its end on the server's home and expects it to succeed. The process object
  // is handed back because its log holds the output to look at.
  auto zenip = [&](std::vector<std::string> args) {
    auto command = std::make_unique<ServerProcess>(
        dir_ / "zenip", std::map<std::string, std::string>{{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}},
        std::move(args));
    EXPECT_EQ(command->wait_exit(), 0) << command->log();
    return command;
  };
  auto list = zenip({"page", "list", book().string()});
  // The command reports the id that document.open gave in SetUp, so it works with the document
  // already open instead of adding another.
  EXPECT_NE(list->log().find("\"document\": \"" + document_ + "\""), std::string::npos) << list->log();
  EXPECT_NE(list->log().find("\"id\": \"intro\""), std::string::npos) << list->log();

  auto shown = zenip({"page", "show", book().string(), "intro"});
  ASSERT_NE(shown->log().find("\"blocks\""), std::string::npos) << shown->log();
  EXPECT_EQ(shown->log().find("\"html\""), std::string::npos) << "blocks come without their HTML";
  // Started without the helper above, which expects exit code 0. A block that is not there has to
  // end the command with 1 and a message naming it.
  auto nope = std::make_unique<ServerProcess>(
      dir_ / "zenip", std::map<std::string, std::string>{{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}},
      std::vector<std::string>{"page", "show", book().string(), "intro", "--block", "nope"});
  EXPECT_EQ(nope->wait_exit(), 1);
  EXPECT_NE(nope->log().find("the page has no block `nope`"), std::string::npos) << nope->log();
}

}  // namespace
}  // namespace zenip::server::pages
